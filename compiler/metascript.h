// Reading a metascript: lines, the command word and its arguments, comments
// and the .INCLUDE chain. Every pass reads the metascript through its own
// ScriptReader, from the first line, following the .INCLUDE chain.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "compiler/commands.h"
#include "platform/files.h"

inline constexpr size_t kNoLimit = SIZE_MAX;

// Skips leading separators from `StartAt`, copies one token of at most
// `MaxLen` characters into `Buffer` (upper-cased with `ForceUpper`) and
// returns the index where it stopped: the separator that ended the token,
// the end of the input, or the first character not taken. With `StartAt`
// beyond the end of the input, returns 0 and leaves `Buffer` alone.
size_t Parse(std::string_view Input, std::string_view Separators, size_t StartAt, bool ForceUpper,
             size_t MaxLen, std::string& Buffer);

// One line as a pass sees it.
struct ScriptLine {
  std::string_view NextLine;         // the line, with its newline if it has one
  Command command = Command::None;   // the command its first word names, if any
  size_t StartNext = 0;              // where the command word ended (commands only)

  // The next word after StartNext, case kept; StartNext moves behind it.
  std::string NextToken();
  // The line from StartNext + 1 to its end, newline included.
  std::string_view Rest() const;
};

// A script file as read once for a build: its text by the reading rules,
// and where its comment and command lines are, so that a pass can find
// them without looking at every line again.
struct ScriptText {
  struct Mark {
    size_t offset;      // where the line begins
    size_t length;      // its length, newline included
    size_t start_next;  // where its command word ends
    Command command;    // None for a comment
  };
  std::string text;
  std::vector<Mark> marks;  // comment and command lines, in order
};

// The lines of a metascript and the files it includes, with comments left
// out and .INCLUDE followed. Failures of includes are reported here, naming
// the file and line that names the include.
class ScriptReader {
 public:
  // A reader that hands on every line (the topic file pass).
  ScriptReader() = default;
  // A reader that hands on only the lines of `command` (a header or project
  // pass), skipping the rest unread.
  explicit ScriptReader(Command command) : wanted_(command), all_(false) {}

  // Opens the metascript. False when it cannot be opened (missing, a
  // folder); nothing is shown, the caller reports.
  bool Open(const std::string& name);

  // The next line that is neither a comment nor an .INCLUDE. False at the
  // end of the input, and when an included file could not be opened, shown
  // with (10,1), or (17,1) when this pass has opened it already (an include
  // loop); failed() then tells the two apart.
  bool Next(ScriptLine& line);

  bool failed() const { return failed_; }

  // "NAME:LINE" for the line last read.
  std::string Where() const;

 private:
  bool Switch(const std::string& name, const std::string& named_at);
  bool NextCommand(ScriptLine& line);
  bool NextOfAll(ScriptLine& line);
  bool Take(const ScriptText::Mark& mark, ScriptLine& line);

  struct IdentityHash {
    size_t operator()(const FileIdentity& id) const { return id.inode * 31 + id.device; }
  };

  Command wanted_ = Command::None;
  bool all_ = true;
  std::string name_;
  std::shared_ptr<const ScriptText> script_;
  size_t position_ = 0;    // the next line's offset
  size_t next_mark_ = 0;   // the next mark at or after position_
  size_t last_line_ = 0;   // the offset of the line last read
  bool failed_ = false;
  std::unordered_set<FileIdentity, IdentityHash> opened_;
};

// Scripts stay in memory for the build, since every pass reads them; a
// file that changed on disk since it was read is read anew. MakeHelp
// forgets them when it ends.
void ForgetScripts();
