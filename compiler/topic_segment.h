// The topic file's text for one chunk of a metascript's lines (see
// TextChunk).
//
// The text of a line depends on the topic being written only in two
// places: the first text line of a topic without a .TITLE line writes the
// topic's title, and a .TOPIC line closes the topic before it. A segment is
// made without knowing the topic that its chunk starts in; where its text
// depends on it (before any .TOPIC or .TITLE line of the chunk) the place
// is marked, and filled in when the segments are joined in reading order.
// So the chunks of a large file can be made at once on several threads.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "compiler/metascript.h"
#include "compiler/topic_line_map.h"
#include "compiler/writers.h"
#include "platform/os/text_chunk.h"

// What the pass knows about the topic being written.
struct TopicState {
  bool InTopic = false;
  bool TopicHasTitle = false;
  std::string TopicName;
};

// Where the topics and hotspots of a chunk go in the map of topic file
// lines: the map (none: nothing is kept), and the file and the line number
// that the chunk's lines follow.
struct MarkPlace {
  TopicLineMap* map = nullptr;
  std::string_view file;
  size_t line_before = 0;
};

class TopicSegment {
 public:
  TopicSegment();

  // Whether the segment notes where it writes its topics and hotspots, for
  // the map of topic file lines.
  void KeepMarks(bool on) { keep_marks_ = on; }

  // The most bytes of a file that Make holds in memory.
  static size_t MostMade() { return 4 * TextChunk::BlockSize(); }

  // Reads the chunk of block `block` of `fd` and makes the text of its
  // lines, up to its first .INCLUDE. False, and nothing is made, when the
  // chunk holds more than MostMade() bytes (a very long line).
  bool Make(int fd, size_t block);

  // Writes the text made to `out` for a chunk that starts in the topic
  // `topic`, and moves `topic` on to where the chunk ends. The text is
  // lent to `out`: the segment is not made again before out.WaitWritten
  // with the number returned. Its topics and hotspots go to `place`.
  size_t Join(OutputFile& out, TopicState& topic, const MarkPlace& place = {}) const;

  // Make and Join in one, for any chunk, the text written as it is made; a
  // very long line is read by `helpers`, if given.
  void Write(int fd, size_t block, OutputFile& out, TopicState& topic, const MarkPlace& place = {},
             WorkQueue* helpers = nullptr);

  // Whether the input ends in the chunk.
  bool ends_input() const { return ends_input_; }
  // Whether reading the chunk failed: it is empty and ends the input.
  bool read_failed() const { return read_failed_; }
  // The first block whose chunk may hold lines after this chunk's.
  size_t next_block() const { return next_block_; }

  // The lines taken: up to the .INCLUDE line, that line included.
  size_t lines() const { return lines_; }
  // The lines of the later passes' commands among them.
  const CommandLines& kept() const { return kept_; }
  CommandLines& kept() { return kept_; }
  // False when a command line was too long to be kept (kLongestKeptLine).
  bool kept_all() const { return kept_all_; }
  // The chunk's .INCLUDE line, if it has one, and where its word ends.
  bool has_include() const { return has_include_; }
  std::string_view include_line() const { return include_line_; }
  size_t include_word_end() const { return include_word_end_; }

 private:
  void Run(const TextChunk& chunk);
  void Update(TopicState& topic) const;
  void Dispatch(ScriptLine& line, size_t number);
  void StartTopic(ScriptLine& line, size_t number);
  struct TopicMark;
  void Mark(size_t number, bool hotspot, std::string_view name, std::string_view text = {});
  void MarkHotspot(const ScriptLine& line, size_t number);
  void Place(const TopicMark& mark, size_t topic_line, const MarkPlace& place) const;
  void WriteText(std::string_view text);
  void WriteRest(std::string_view open, const ScriptLine& line, std::string_view close);

  TextChunk chunk_;  // for Write; Make reads into its thread's own
  bool ends_input_ = false;
  bool read_failed_ = false;
  size_t next_block_ = 0;
  OutputFile text_;
  OutputFile* out_ = &text_;  // where the text goes: text_, or the file
  // The places whose text depends on the topic the chunk starts in, as
  // offsets into the text; npos for none.
  size_t title_at_ = std::string::npos;  // the title of a topic without .TITLE
  size_t page_at_ = std::string::npos;   // the close of the topic before, made
                                         // for a topic that the chunk starts in
  size_t title_newlines_ = 0;  // the line ends of the text before each
  size_t page_newlines_ = 0;
  // The topic, as far as it is known: from the chunk's lines, or given.
  bool in_topic_known_ = false;
  bool in_topic_ = false;
  bool title_known_ = false;
  bool has_title_ = false;
  bool named_ = false;  // name_ comes from a .TOPIC line of the chunk
  std::string name_;

  // Where the chunk's topics and hotspots are written: the offset into the
  // text made (for Make) and the line ends before it, of the text made or
  // of the file (for Write), the number of the chunk's line (from 1), and
  // the topic's context string, or the hotspot's target and text, in
  // mark_names_.
  struct TopicMark {
    size_t offset;
    size_t newlines;
    size_t line;
    bool hotspot;
    size_t name_at;
    size_t name_size;
    size_t text_size;
  };
  bool keep_marks_ = false;
  std::vector<TopicMark> marks_;
  std::string mark_names_;

  size_t lines_ = 0;
  CommandLines kept_;
  bool kept_all_ = true;
  bool has_include_ = false;
  std::string include_line_;
  size_t include_word_end_ = 0;
};
