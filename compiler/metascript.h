// Reading a metascript: lines, the command word and its arguments, comments
// and the .INCLUDE chain. Every pass reads the metascript through a
// ScriptReader, from its first line, on its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
  std::string_view NextLine;  // the line, with its newline if it has one
  std::string FirstToken;     // the command word, upper-cased
  size_t StartNext = 0;       // where the command word ended

  // The next word after StartNext, case kept; StartNext moves behind it.
  std::string NextToken();
  // The line from StartNext + 1 to its end, newline included.
  std::string_view Rest() const;
};

// The lines of a metascript and the files it includes, with comments left
// out and .INCLUDE followed. Failures are reported here, with the file
// (and for an include, the file and line that names it).
class ScriptReader {
 public:
  // Which lines Next hands on. A header or project pass looks only at lines
  // whose command word begins with '.', so it can skip the rest unread.
  enum class Lines { All, Commands };

  explicit ScriptReader(Lines lines = Lines::All) : lines_(lines) {}

  // Opens the metascript. False when it cannot be opened; nothing is shown,
  // the caller reports.
  bool Open(const std::string& name);

  // The next line that is neither a comment nor an .INCLUDE. False at the end
  // of the input, and when an included file could not be opened (shown with
  // (10,1), or (17,1) when it was already opened by this pass); failed()
  // then tells the two apart.
  bool Next(ScriptLine& line);

  bool failed() const { return failed_; }

  // The file being read and the number of the line last read, as
  // "NAME:LINE".
  std::string Where() const;

 private:
  bool Switch(const std::string& name, const std::string& named_at);

  Lines lines_;
  std::string name_;
  std::shared_ptr<const std::string> text_;
  size_t position_ = 0;
  size_t line_number_ = 0;
  bool failed_ = false;
  std::vector<FileIdentity> opened_;
};

// Whole scripts stay in memory for the build, since every pass reads them
// again. A file that changed on disk since it was read is read anew.
void ForgetScripts();
