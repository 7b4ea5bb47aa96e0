#include "compiler/topic_file.h"

#include <algorithm>

#include "compiler/messages.h"
#include "compiler/metascript.h"
#include "compiler/segment_queue.h"
#include "compiler/topic_segment.h"
#include "platform/os/text_chunk.h"
#include "platform/os/text_input.h"
#include "platform/os/work_queue.h"
#include "resources/string_table.h"

namespace {

constexpr std::string_view kPrologue[] = {
    "{\\rtf1\\ansi \\deff2\n",
    "{\\fonttbl\n",
    "{\\f0\\froman Times New Roman;}\n",
    "{\\f1\\fdecor Courier New;}\n",
    "{\\f2\\fswiss Arial;}\n",
    "}\n",
    "{\\colortbl;\n",
    // Colours 1 to 16, the numbers that .CFORE takes; colour 0 is the default.
    "\\red000\\green000\\blue000;\n",
    "\\red128\\green128\\blue128;\n",
    "\\red175\\green175\\blue175;\n",
    "\\red255\\green000\\blue000;\n",
    "\\red128\\green000\\blue000;\n",
    "\\red000\\green255\\blue000;\n",
    "\\red000\\green128\\blue000;\n",
    "\\red000\\green000\\blue255;\n",
    "\\red000\\green000\\blue128;\n",
    "\\red255\\green255\\blue000;\n",
    "\\red128\\green128\\blue000;\n",
    "\\red000\\green255\\blue255;\n",
    "\\red000\\green128\\blue128;\n",
    "\\red255\\green000\\blue255;\n",
    "\\red128\\green000\\blue128;\n",
    "\\red255\\green255\\blue255;}\n",
    "{\\v Compiled with Quillmark 2.5}\n",
    "{\\v Quillmark turns metascripts into help compiler input}\n",
    "{\\v Written by the Quillmark developers}\n",
    "{\\v Free to use, change and share}\n",
};

constexpr std::string_view kClosingTopic[] = {
    "\n\n#{\\footnote CREATE}\n",
    "${\\footnote Created with Quillmark v3.1}\n",
    "K{\\footnote Quillmark v3.1}\n",
    "\\par\n",
    "\\fs24\n",
    "\\qc\n",
    "{\\b  This Help file was created with} \\par\n",
    "\\par\n",
    "\\fs48\n",
    "{\\b  Quillmark v3.1} \\par\n",
    "\\par\n",
    "\\fs20\n",
    "{\\b  Written by the Quillmark developers} \\par\n",
    "\\par\n",
    "{\\b  Free to use, change and share} \\par\n",
    "\\par \\par \\par \\par\n",
    "{\\uldb Back To What You Were Doing}\n",
    "{\\v ! Back()}\n",
    "\\par \\pard\n",
    "\\page",
    "\n}",
};

// How many threads make the segments of a large file, and how many
// segments are made or written at once, at most. Counted once, as the
// threads are started once (Makers), not again for every pass.
constexpr size_t kMostThreads = 6;
size_t Threads() {
  static const size_t threads = WorkQueue::SuitableThreads(kMostThreads);
  return threads;
}
size_t SegmentsAtOnce() { return 6 * Threads() + 2; }

// The threads, started for the first large file and kept for the builds
// after it.
WorkQueue& Makers() {
  static WorkQueue makers(Threads());
  return makers;
}

// Where the pass notes which metascript lines wrote the topics and hotspots;
// null when nobody asked.
TopicLineMap* g_topic_lines = nullptr;

// Where the topics and hotspots of the chunk that `reader` is at go.
MarkPlace PlaceOfChunk(const ScriptReader& reader) {
  return {g_topic_lines, reader.file_name(), reader.line_number()};
}

enum class Next { Chunk, File, Stop };

// What follows a chunk whose text has been written: the next chunk, the
// next file (the one that the chunk's .INCLUDE names, or the one that
// included this when the chunk ends the input) or the end of a failed pass.
Next AfterSegment(TopicSegment& segment, ScriptReader& reader, OutputFile& out,
                  SegmentQueue& segments) {
  reader.Took(segment.lines(), segment.kept());
  if (!segment.kept_all()) reader.KeepNothing();
  if (out.failed()) return Next::Stop;
  if (segment.read_failed()) {
    segments.Discard();
    reader.ReadFailed();
    return Next::Stop;
  }
  if (segment.has_include()) {
    // The .INCLUDE ends the file: the chunks behind it are not used.
    segments.Discard();
    // A write that failed behind stops the pass before the include fails,
    // as it would have stopped a pass that wrote as it went.
    auto may_report = [&out] { return out.Settle(); };
    if (!reader.Include(segment.include_line(), segment.include_word_end(), may_report)) return Next::Stop;
    return Next::File;
  }
  if (segment.ends_input()) {
    segments.Discard();
    reader.EndFile();
    return Next::File;
  }
  return Next::Chunk;
}

// Writes the topics of one file, a chunk at a time, from the first. A
// large file's segments are made several at once on `workers`, as many
// ahead as there are segments, and joined in order.
Next WriteFile(const TextInput& input, ScriptReader& reader, OutputFile& out, TopicState& topic,
               SegmentQueue& segments, TopicSegment& direct, WorkQueue* workers) {
  int fd = input.fd();
  // One block more than the file had when opened: the last one shows that
  // the input ended, unless the file has grown since.
  size_t planned = TextChunk::Blocks(input.size()) + 1;
  for (size_t block = 0;;) {
    if (workers == nullptr) {
      direct.Write(fd, block, out, topic, PlaceOfChunk(reader));
      block = direct.next_block();
      Next next = AfterSegment(direct, reader, out, segments);
      if (next != Next::Chunk) return next;
      continue;
    }
    while (!segments.full() && (block < planned || segments.empty())) segments.Start(fd, block++, *workers);
    if (segments.WaitEarliest()) {
      segments.JoinEarliest(topic, PlaceOfChunk(reader));
      Next next = AfterSegment(segments.earliest(), reader, out, segments);
      if (next != Next::Chunk) return next;
      segments.Done();
    } else {
      // Its lines are too long to be held: read again and written here.
      // The blocks they span hold none of their own, and are not made.
      size_t long_block = segments.earliest_block();
      segments.Discard();
      direct.Write(fd, long_block, out, topic, PlaceOfChunk(reader), workers);
      block = direct.next_block();
      Next next = AfterSegment(direct, reader, out, segments);
      if (next != Next::Chunk) return next;
    }
  }
}

// Writes the topics of the metascript and the files it includes. False
// when the pass failed (shown): a write or an include.
bool WriteTopics(ScriptReader& reader, OutputFile& out, TopicState& topic) {
  bool marks = g_topic_lines != nullptr;
  SegmentQueue segments(SegmentsAtOnce(), out, marks);
  TopicSegment direct;
  direct.KeepMarks(marks);
  while (TextInput* input = reader.input()) {
    bool large = input->size() > TextChunk::BlockSize();
    if (WriteFile(*input, reader, out, topic, segments, direct, large ? &Makers() : nullptr) ==
        Next::Stop) {
      return false;
    }
  }
  return !reader.failed();
}

}  // namespace

void KeepTopicLines(TopicLineMap* map) { g_topic_lines = map; }

void CreateTitle(OutputFile& OutFile, std::string_view Title) {
  WriteLine(OutFile, "${\\footnote ");
  WriteLine(OutFile, Title);
  WriteLine(OutFile, "}\n");
}

int CreateHelpFromMetascript(const std::string& InFilename, const std::string& OutFilename) {
  if (g_topic_lines != nullptr) g_topic_lines->Clear();
  ScriptReader reader;
  if (!reader.Open(InFilename)) {
    ReportError(IDS_SCRIPT_OPEN, InFilename);
    return 0;
  }
  TopicOutput out;
  if (!out.Create(OutFilename)) {
    ReportError(IDS_OUTPUT_CREATE, OutFilename);
    return 0;
  }
  for (std::string_view text : kPrologue) WriteLine(out, text);

  TopicState topic;
  if (!WriteTopics(reader, out, topic)) {
    out.Close();
    return 0;
  }

  if (topic.InTopic) WriteLine(out, "\\page");
  // The closing topic starts on the line after this one.
  if (g_topic_lines != nullptr) g_topic_lines->EndAt(out.newlines() + 2);
  for (std::string_view text : kClosingTopic) WriteLine(out, text);
  return out.Close() ? -1 : 0;
}
