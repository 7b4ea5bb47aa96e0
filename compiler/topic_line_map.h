// Which metascript line wrote which line of the topic file: for each topic
// its .TOPIC line, for each hotspot its .LINK, .POP, .BMLINK or .MACROLINK
// line. The topic file pass keeps it in memory when asked (see
// KeepTopicLines), so that a message about a line of the topic file can
// name the line the author wrote.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptPlace {
  std::string_view file;  // as the metascript or its .INCLUDE line names it
  size_t line = 0;        // from 1
  friend bool operator==(const ScriptPlace&, const ScriptPlace&) = default;
};

class TopicLineMap {
 public:
  // Line `topic_line` of the topic file (from 1) holds the topic or the
  // hotspot that line `script_line` of `file` wrote; `name` is the topic's
  // context string or the hotspot's target. Added in the order of the
  // topic file.
  void Add(size_t topic_line, std::string_view file, size_t script_line, std::string_view name);

  // The metascript line behind `topic_line`. The lines after a topic's or a
  // hotspot's first belong to it, so the last line at or before
  // `topic_line` that holds one counts; of the topics and hotspots it holds
  // (several hotspots often share a line), the one named `name` without
  // regard to case, else the last. None before the first topic or hotspot.
  std::optional<ScriptPlace> Find(size_t topic_line, std::string_view name = {}) const;

  // The lines from `topic_line` on belong to no metascript line: the
  // closing topic, which the pass writes of its own.
  void EndAt(size_t topic_line);

  void Clear();

 private:
  static constexpr size_t kNoFile = static_cast<size_t>(-1);
  struct Mark {
    size_t topic_line;
    size_t file;  // into files_, or kNoFile
    size_t script_line;
    size_t name_at;  // into names_
    size_t name_size;
  };
  std::vector<std::string> files_;
  std::vector<Mark> marks_;
  std::string names_;
};
