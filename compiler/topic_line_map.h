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
  // Line `topic_line` of the topic file (from 1) holds the topic named
  // `context` that line `script_line` of `file` began, or the hotspot that
  // it wrote, with its target (a context string or a macro) and its text
  // (a picture's file name, say). Added in the order of the topic file.
  void AddTopic(size_t topic_line, std::string_view file, size_t script_line, std::string_view context);
  void AddHotspot(size_t topic_line, std::string_view file, size_t script_line, std::string_view target,
                  std::string_view text);

  // The lines from `topic_line` on belong to no metascript line: the
  // closing topic, which the pass writes of its own.
  void EndAt(size_t topic_line);

  // The metascript line behind a problem on `topic_line` that concerns
  // `name`: of the topics and hotspots on the last line at or before it
  // that holds any (several hotspots often share a line), the one whose
  // context string, target or text is `name` without regard to case; else
  // the topic that the line belongs to, by its .TOPIC line. None before the
  // first topic or hotspot and in the closing topic.
  std::optional<ScriptPlace> Find(size_t topic_line, std::string_view name = {}) const;

  void Clear();

 private:
  enum class Kind { Topic, Hotspot, End };
  struct Mark {
    size_t topic_line;
    Kind kind;
    size_t file;  // into files_
    size_t script_line;
    size_t name_at;  // into names_: the name, then the text
    size_t name_size;
    size_t text_size;
  };
  void Add(Kind kind, size_t topic_line, std::string_view file, size_t script_line, std::string_view name,
           std::string_view text);
  bool Names(const Mark& mark, std::string_view name) const;
  ScriptPlace PlaceOf(const Mark& mark) const { return {files_[mark.file], mark.script_line}; }

  std::vector<std::string> files_;
  std::vector<Mark> marks_;
  std::string names_;
};
