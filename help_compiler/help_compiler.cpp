#include "help_compiler/help_compiler.h"

#include <strings.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <vector>

#include "help_compiler/error_log.h"
#include "help_compiler/help_container.h"
#include "help_compiler/help_file_builder.h"
#include "help_compiler/help_file_writer.h"
#include "help_compiler/help_model.h"
#include "help_compiler/phrase_table.h"
#include "help_compiler/project.h"
#include "help_compiler/project_file_reader.h"
#include "help_compiler/project_messages.h"
#include "help_compiler/replace_file.h"
#include "help_compiler/topic_file_reader.h"
#include "help_compiler/whole_file.h"
#include "platform/os/files.h"
#include "platform/os/heap.h"
#include "platform/os/program_name.h"
#include "platform/os/work_queue.h"

namespace pm = project_message;

namespace {

constexpr int kUsageError = 2;

// While the project file is read, the main thread's heap takes 64 MB of
// address space at once (used only as it is filled). What that thread
// keeps through the build (the topics' facts, the layout's records and
// LZ77 codes) then lies in that room, not among the project's passing
// allocations: measured at 50 MB, the peak is 6 MB lower at COMPRESS=0 and
// 18 MB lower at MEDIUM.
void HeapStartsLarge() {
#if defined(__GLIBC__)
  mallopt(M_TOP_PAD, 64 << 20);
#endif
}

// Topics laid out as they are read are freed about as fast as they are
// made, so the heaps hardly grow: they keep glibc's usual 128 KB unused at
// their tops rather than 64 MB, and give back what is freed above that.
void HeapGrowsInUsualSteps() {
#if defined(__GLIBC__)
  mallopt(M_TOP_PAD, 128 << 10);
#endif
}

// Once the topic files are read, the heaps no longer keep 64 MB unused at
// their tops: the room of the topics freed as they are laid out goes back
// to the system or to the layout, instead of the layout's stream coming on
// top of it.
void HeapGrowsInSmallSteps() {
#if defined(__GLIBC__)
  mallopt(M_TOP_PAD, 0);
#endif
  ReturnFreedMemory();
}

bool IsFile(const std::string& path) {
  FileStamp stamp;
  return !path.empty() && StampFile(path, stamp);
}

bool EndsWithIgnoringCase(const std::string& text, const std::string& suffix) {
  if (text.size() < suffix.size()) return false;
  for (size_t i = 0; i < suffix.size(); ++i) {
    char c = text[text.size() - suffix.size() + i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != suffix[i]) return false;
  }
  return true;
}

// PROJECT as given, else PROJECT.HPJ; each part without regard to case.
std::string FindProject(const std::string& name) {
  std::string path = ResolveName(name);
  if (IsFile(path)) return path;
  if (!EndsWithIgnoringCase(name, ".HPJ")) {
    path = ResolveName(name + ".HPJ");
    if (IsFile(path)) return path;
  }
  return {};
}

// SOURCE_DATE_EPOCH when it is a number of seconds, so that builds can be
// reproduced; else now.
std::int64_t GenerationDate() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  if (epoch != nullptr && *epoch != '\0') {
    char* end = nullptr;
    long long seconds = std::strtoll(epoch, &end, 10);
    if (*end == '\0' && seconds >= 0) return seconds;
  }
  return static_cast<std::int64_t>(std::time(nullptr));
}

std::string FileName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The phrase file beside the project: GUIDE.PH for GUIDE.HLP, an existing
// one found without regard to case.
std::string PhraseFilePath(const Project& project) {
  std::string path = project.help_file;
  std::size_t dot = path.rfind('.');
  if (dot != std::string::npos && path.find('/', dot) == std::string::npos) path.erase(dot);
  return ResolveName(path + ".PH");
}

// With phrase compression: the phrases of the earlier build when
// OLDKEYPHRASE asks for them and its phrase file is there, else new ones,
// chosen from the text.
PhraseUse PhraseUseFor(const Project& project, Diagnostics& diagnostics) {
  PhraseUse use;
  if (project.compression != Compression::High) return use;
  use.coded = true;
  std::string path = PhraseFilePath(project);
  std::string text;
  if (project.old_key_phrase && IsFile(path) && ReadWholeFile(path, text)) {
    use.given = true;
    diagnostics.Warning(pm::kOldPhraseFile, pm::kOldPhraseFileLevel, {},
                        "using the phrases of an earlier build ('" + FileName(path) + "')");
    use.phrases = ReadPhraseFileText(text);
  }
  return use;
}

// The sizes of the topic files together.
std::size_t TopicBytes(const Project& project) {
  std::size_t bytes = 0;
  for (const ProjectName& file : project.topic_files) {
    FileStamp stamp;
    if (StampFile(file.path, stamp) && stamp.size > 0) bytes += static_cast<std::size_t>(stamp.size);
  }
  return bytes;
}

// Writes |TOPIC's raw blocks to the help file as the layout makes them, as
// its first internal file.
class TopicFileWriter : public TopicBlockSink {
 public:
  explicit TopicFileWriter(FileReplacement& output) : output_(output) {}

  void Blocks(std::size_t first, GivenBlocks blocks) override {
    static const std::string kZeros(kRawBlockCapacity, '\0');
    auto given = std::make_shared<const GivenBlocks>(std::move(blocks));
    std::vector<std::string_view> pieces;
    pieces.reserve(3 * given->bodies.size());
    for (std::size_t b = 0; b < given->bodies.size(); ++b) {
      const GivenBlocks::Body& body = given->bodies[b];
      pieces.push_back(std::string_view(given->headers).substr(b * kTopicBlockHeader, kTopicBlockHeader));
      pieces.push_back(std::string_view(given->stream).substr(body.at, body.size));
      pieces.push_back(std::string_view(kZeros).substr(0, kRawBlockCapacity - body.size));
    }
    output_.WriteLater(kFirstFileAt + kInternalFileHeaderSize + first * kTopicBlockSize, std::move(pieces),
                       std::move(given));
  }

  void Finish(std::size_t count, const std::vector<TopicPatch>& patches) override {
    output_.WriteLater(kFirstFileAt, InternalFileHeader(count * kTopicBlockSize));
    std::vector<FilePatch> file_patches;
    file_patches.reserve(patches.size());
    for (const TopicPatch& patch : patches) {
      FilePatch p;
      p.at = kFirstFileAt + kInternalFileHeaderSize + patch.at;
      p.size = 4;
      for (std::size_t i = 0; i < 4; ++i) p.bytes[i] = static_cast<char>((patch.value >> (8 * i)) & 0xFF);
      file_patches.push_back(p);
    }
    output_.PatchLater(std::move(file_patches));
    end_ = kFirstFileAt + kInternalFileHeaderSize + count * kTopicBlockSize;
  }

  // Where |TOPIC ends in the file, once finished (0 before).
  std::size_t end() const { return end_; }

 private:
  FileReplacement& output_;
  std::size_t end_ = 0;
};

// Reads the topic files and builds the help file; empty when an error
// stopped it. The topics are laid out and freed as the reader finishes
// them; `topic_ready` is told of |TOPIC before the other files are made,
// and `sink`, when given, takes its raw blocks as they are made.
// `map_read` is called once the topic files are read: [MAP] must be read
// by then, its messages among the project file's.
HelpFileImage Build(const Project& project, Diagnostics& diagnostics, const TopicFileReady& topic_ready,
                    TopicBlockSink* sink, const std::function<void()>& map_read) {
  HeapGrowsInUsualSteps();
  Diagnostics phrase_messages;
  phrase_messages.SetWarningLevel(project.warning_level);
  PhraseUse phrases = PhraseUseFor(project, phrase_messages);
  bool choose_phrases = phrases.coded && !phrases.given;
  HelpModel model;
  HelpFileBuilder builder(project, TopicBytes(project), std::move(phrases), sink);
  // Smaller chunks than a whole read's: fewer topics under way at once.
  TopicFileReading reading;
  reading.chunk_size = 256 << 10;
  // The builder takes the topics on a thread of its own, in order, while
  // this one reads on; at most two batches wait for it, so that the topics
  // under way stay few.
  constexpr std::size_t kBatchesWaiting = 2;
  std::deque<std::future<void>> taken;
  {
    WorkQueue taking(1);
    auto take = [&](HelpModel& done) {
      auto batch = std::make_shared<HelpModel>();
      batch->topics = std::move(done.topics);
      done.topics.clear();
      batch->faces = done.faces;
      while (taken.size() >= kBatchesWaiting) {
        taken.front().get();
        taken.pop_front();
      }
      taken.push_back(taking.Submit([&builder, batch] { builder.Take(*batch); }));
    };
    // Every topic file is read, even after an error, so that one run
    // reports the problems of all of them.
    for (const ProjectName& file : project.topic_files) {
      ReadTopicFile(file.path, file.name, model, diagnostics, reading, take);
    }
  }
  for (std::future<void>& batch : taken) batch.get();
  map_read();
  if (diagnostics.ErrorCount() > 0) return {};
  // Raw blocks written as they were made leave little to give back: the
  // freed room is the next files' (a purge costs more than it saves).
  if (project.compression != Compression::None) HeapGrowsInSmallSteps();
  HelpFileImage image = builder.Finish(model.faces, phrase_messages, diagnostics, topic_ready);
  if (choose_phrases && diagnostics.ErrorCount() == 0 && !image.empty()) {
    // As the Windows compiler did: the phrases beside the project, for a
    // later build with OLDKEYPHRASE.
    std::string path = PhraseFilePath(project), why;
    if (!ReplaceFileContent(path, PhraseFileText(builder.phrases()), why))
      diagnostics.Warning(pm::kCannotWritePhraseFile, pm::kCannotWritePhraseFileLevel, {},
                          "cannot write the phrase file '" + FileName(path) + "': " + why);
  }
  if (diagnostics.ErrorCount() == 0 && image.empty()) {
    diagnostics.Error(pm::kCannotWrite, {}, "no help file was built");
  }
  return diagnostics.ErrorCount() > 0 ? HelpFileImage() : std::move(image);
}

// Whether the error log would be written over a file the run reads or
// writes (ERRORLOG=GUIDE.RTF, a [MAP] header, or a link to the project
// file): the log must never replace one of the author's files.
bool LogIsAFileOfTheRun(const Project& project, const std::string& log) {
  // The help file's name, also when a failed run wrote no help file: the
  // log must not stand in its place.
  std::string log_name = std::filesystem::path(log).lexically_normal().string();
  std::string help_name = std::filesystem::path(project.help_file).lexically_normal().string();
  if (::strcasecmp(log_name.c_str(), help_name.c_str()) == 0) return true;
  FileStamp log_stamp;
  if (!StampFile(log, log_stamp)) return false;
  std::vector<std::string> files = {project.path, project.help_file};
  files.insert(files.end(), project.map_headers.begin(), project.map_headers.end());
  for (const auto* names : {&project.topic_files, &project.bitmaps, &project.baggage}) {
    for (const ProjectName& file : *names) files.push_back(file.path);
  }
  for (const std::string& file : files) {
    FileStamp stamp;
    if (!file.empty() && StampFile(file, stamp) && stamp.identity == log_stamp.identity) return true;
  }
  return false;
}

}  // namespace

HelpCompileOutcome CompileHelpProject(const std::string& name, Diagnostics& diagnostics,
                                      const HelpCompileOptions& options) {
  HeapStartsLarge();
  HelpCompileOutcome outcome;
  if (EndsWithIgnoringCase(name, ".HLP")) {
    diagnostics.Error(pm::kProjectIsHelpFile, {},
                      "'" + name + "' is a help file; name the project file (.HPJ)");
    outcome.status = kUsageError;
    return outcome;
  }
  outcome.project = FindProject(name);
  if (outcome.project.empty()) {
    diagnostics.Error(pm::kFileNotFound, {}, "project file '" + name + "' not found");
    return outcome;
  }
  Project project;
  DeferredMap map;
  if (!ReadProjectFile(outcome.project, project, diagnostics, map)) return outcome;
  // [MAP] (a large project's headers of context numbers) is read on a
  // thread of its own while the topic files are read.
  Diagnostics map_messages;
  std::future<void> map_reading = std::async(std::launch::async | std::launch::deferred,
                                             [&] { ReadDeferredMap(map, project, map_messages); });
  auto map_read = [&] {
    map_reading.get();
    ShowDeferredMap(map, map_messages, diagnostics);
  };
  project.generation_date = GenerationDate();
  outcome.help_file = project.help_file;

  // |TOPIC, most of the file, is written as soon as it is laid out, while
  // the other files are made; the rest once they are (in a file that takes
  // the help file's place only then, and not at all when the build fails).
  // (What is written stays until the writing ends: declared before it.)
  std::shared_ptr<const PiecedFile> topic_file;
  std::string topic_header;
  FileReplacement output(project.help_file);
  std::size_t topic_end = 0;
  TopicFileWriter blocks(output);
  auto topic_ready = [&](std::shared_ptr<const PiecedFile> topic) {
    topic_file = std::move(topic);
    if (topic_file->written_apart) {
      topic_end = blocks.end();
      return;
    }
    topic_header = InternalFileHeader(topic_file->size);
    topic_end = kFirstFileAt + topic_header.size() + topic_file->size;
    output.StartWriting(kFirstFileAt, FilePieces(*topic_file, topic_header));
  };
  HelpFileImage image = Build(project, diagnostics, topic_ready, &blocks, map_read);
  if (options.warnings_are_errors && diagnostics.WarningCount() > 0) image = HelpFileImage();
  bool written = false;
  if (!image.empty()) {
    std::string why;
    if (topic_end > 0 && image.FirstFileEnd() == topic_end) {
      output.Write(topic_end, image.PiecesAfterFirstFile());
      output.Write(0, {image.Header()});
      written = output.Replace(why);
    } else if (!image.Pieces().empty()) {
      output.Write(0, image.Pieces());
      written = output.Replace(why);
    } else {
      why = "|TOPIC was not written whole";  // cannot happen: its writer gives its end
    }
    if (!written) {
      diagnostics.Error(pm::kCannotWrite, {},
                        "cannot write '" + project.help_file + "': " + why);
    }
  }
  outcome.status = written ? 0 : 1;
  outcome.summary = SummaryLine(FileName(project.help_file), written, diagnostics);
  if (project.errorlog) {
    outcome.error_log = project.errorlog->path;
    std::string why;
    if (LogIsAFileOfTheRun(project, outcome.error_log)) {
      outcome.log_failure = "it is a file that the help compiler reads or writes";
    } else if (!ReplaceFileContent(outcome.error_log, ErrorLogText(diagnostics, outcome.summary),
                                   why)) {
      outcome.log_failure = why;
    }
  }
  return outcome;
}

int CompileHelpProject(const std::string& project) {
  Diagnostics diagnostics;
  HelpCompileOutcome outcome = CompileHelpProject(project, diagnostics);
  WriteMessages(stderr, diagnostics);
  PrintOutcome(outcome);
  return outcome.status;
}

void PrintOutcome(const HelpCompileOutcome& outcome) {
  if (!outcome.summary.empty()) std::fprintf(stderr, "%s\n", outcome.summary.c_str());
  if (!outcome.log_failure.empty()) {
    WriteErrorLine("cannot write the error log '" + outcome.error_log + "': " + outcome.log_failure);
  }
}
