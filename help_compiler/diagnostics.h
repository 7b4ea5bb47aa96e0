// The help compiler's messages: errors and warnings with the numbers, classes
// and warning levels that help authors know from the Windows 3.1 compiler.
// Every stage reports here; the driver prints them and writes the error log.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

enum class MessageClass { Error, Warning };

// Where a message points: a line of the project file (or of a header that
// [MAP] includes), or a topic of a topic file (1 for the file's first topic).
// Both zero: the file as a whole.
struct MessagePlace {
  std::string file;  // as the project file names it, or the project file's name
  int line = 0;
  int topic = 0;
  // For a topic file: the line of the file where the problem stands (the
  // topic's first line, or the hotspot's), so that `quillmark build` can name
  // the metascript line that wrote it. Not shown by FormatMessage.
  int source_line = 0;
};

struct Message {
  MessageClass message_class = MessageClass::Error;
  int number = 0;  // 1000s-3000s errors, 4000s-5000s warnings
  int level = 1;   // for warnings: shown when WARNING= is at least this (1..3)
  MessagePlace place;
  std::string text;
};

class Diagnostics {
 public:
  void Error(int number, MessagePlace place, std::string text);
  void Warning(int number, int level, MessagePlace place, std::string text);
  // The messages of `other` after these, as if reported here.
  void Add(const Diagnostics& other);
  // The same, but standing before the messages from the `at`th on (as if
  // reported before them).
  void Insert(std::size_t at, const Diagnostics& other);

  // WARNING=1..3 in [OPTIONS]: warnings of a higher level are dropped.
  void SetWarningLevel(int level) { warning_level_ = level; }
  int WarningLevel() const { return warning_level_; }

  const std::vector<Message>& Messages() const { return messages_; }
  int ErrorCount() const { return errors_; }
  int WarningCount() const { return static_cast<int>(messages_.size()) - errors_; }

 private:
  int warning_level_ = 3;
  int errors_ = 0;
  std::vector<Message> messages_;
};

// One line of standard error and of the error log:
// "Warning 4113: GUIDE.RTF, topic 3: unresolved jump or pop-up 'gloss_x'"
// "Error 1230: GUIDE.HPJ, line 12: ..."
std::string FormatMessage(const Message& message);

// Lines to `out` in a few large writes instead of one a line (standard error
// writes each call at once). `line` gives each line's text, without "\n".
template <typename Line>
void WriteLines(std::FILE* out, const std::vector<Message>& messages, Line line) {
  constexpr std::size_t kBlock = 1 << 16;
  std::string text;
  for (const Message& message : messages) {
    text += line(message);
    text += '\n';
    if (text.size() >= kBlock) {
      std::fwrite(text.data(), 1, text.size(), out);
      text.clear();
    }
  }
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), out);
}

// Every message as FormatMessage gives it, a line each.
void WriteMessages(std::FILE* out, const Diagnostics& diagnostics);
