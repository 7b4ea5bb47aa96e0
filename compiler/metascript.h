// Reading a metascript: lines, the command word and its arguments, comments
// and the .INCLUDE chain. Every pass reads the metascript through its own
// ScriptReader, from the first line, following the .INCLUDE chain.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "compiler/commands.h"
#include "compiler/file_identity_set.h"
#include "platform/os/files.h"
#include "platform/os/text_input.h"

inline constexpr size_t kNoLimit = SIZE_MAX;

// The longest line kept for the later passes. A file with a longer command
// line is not kept: each pass reads it for itself, so that a huge line is
// held once at a time, not copied into what is kept.
inline constexpr size_t kLongestKeptLine = size_t{1} << 20;

// Skips leading separators from `StartAt`, copies one token of at most
// `MaxLen` characters into `Buffer` (upper-cased with `ForceUpper`) and
// returns the index where it stopped: the separator that ended the token,
// the end of the input, or the first character not taken. With `StartAt`
// beyond the end of the input, returns 0 and leaves `Buffer` alone.
size_t Parse(std::string_view Input, std::string_view Separators, size_t StartAt, bool ForceUpper,
             size_t MaxLen, std::string& Buffer);

// Parse with the separators `first` and `second` (the same twice for one),
// no limit and case kept, giving the token as a view into `Input`: no copy.
size_t ParseView(std::string_view Input, char first, char second, size_t StartAt,
                 std::string_view& Token);

// One line as a pass sees it.
struct ScriptLine {
  std::string_view NextLine;         // the line, with its newline if it has one
  Command command = Command::None;   // the command its first word names, if any
  size_t StartNext = 0;              // where the command word ended (commands only)

  // The next word after StartNext, case kept; StartNext moves behind it.
  std::string NextToken();
  // The same as a view into NextLine.
  std::string_view NextWord();
  // The line from StartNext + 1 to its end, newline included.
  std::string_view Rest() const;
};

// What the first word of a line makes it, as Parse with " \n" cuts it: a
// comment begins with ';', a command word is one of the commands' words in
// any case, anything else is text. For a command, gives the command and
// the index where its word ends.
enum class LineKind { Text, Comment, Command };
LineKind ClassifyLine(std::string_view line, Command& command, size_t& word_end);

// Whether a line that begins with `c` is a plain line: a text line that
// ClassifyLine takes for text by its first character alone, or a blank
// line. Most lines are.
inline bool StartsPlainLine(char c) { return c != ' ' && c != ';' && c != '.'; }

// The lines of the header and project passes' commands, in reading order,
// gathered while the topic file pass reads, so that those passes need not
// read the files again.
class CommandLines {
 public:
  static constexpr size_t kCommands = 10;

  // Adds the line if its command is one of those passes'.
  void Add(Command command, std::string_view line);
  // Adds the lines of `more`, which follow these, taking its strings where
  // these have no lines of a command (`more` then holds empty ones).
  void Take(CommandLines& more);
  void Clear();
  // The lines of `command`, each with its newline; empty for a command
  // that is not kept.
  std::string_view Lines(Command command) const;

 private:
  std::array<std::string, kCommands> lines_;
};

struct ScriptCommands;

// The lines of a metascript and the files it includes, with comments left
// out and .INCLUDE followed. Failures of includes are reported here, naming
// the file and line that names the include.
//
// Whoever reads a file (the topic file pass, in chunks, or a pass that
// finds a file changed) keeps the lines of the header and project passes'
// commands, so that those passes find their lines without reading the
// files again; they still look each file up, so a file that vanished or
// changed since is noticed.
class ScriptReader {
 public:
  // A reader that hands on every line.
  ScriptReader() = default;
  // A reader that hands on only the lines of `command` (a header or project
  // pass), skipping the rest unread.
  explicit ScriptReader(Command command) : wanted_(command), all_(false) {}
  ~ScriptReader();
  ScriptReader(const ScriptReader&) = delete;
  ScriptReader& operator=(const ScriptReader&) = delete;

  // Opens the metascript. False when it cannot be opened (missing, a
  // folder, not a regular file); nothing is shown, the caller reports.
  bool Open(const std::string& name);

  // The next line that is neither a comment nor an .INCLUDE. Its text stays
  // valid until the next call. False at the end of the input; when reading
  // a file failed, shown with (10,1) naming the file; and when an
  // included file could not be opened, shown with (10,1), (17,1) when
  // this pass has opened it already (an include loop), or (18,1) when it is
  // an output of the build; failed() then tells them apart.
  bool Next(ScriptLine& line);

  bool failed() const { return failed_; }

  // The file being read, as the metascript or its .INCLUDE line names it,
  // and the number of the line last taken from it.
  const std::string& file_name() const { return name_; }
  size_t line_number() const { return line_number_; }

  // For the topic file pass, which takes its lines a chunk at a time and
  // makes the text of several chunks at once. The pass reads the chunks
  // (see TextChunk) of the file that input() gives, null when the input has
  // ended or failed, and tells for each chunk in order what it found: its
  // lines' count and those kept for later passes; then, at the file's
  // .INCLUDE, Include with that line (false when it failed, shown as Next
  // shows it, unless `may_report` says no: the pass failed already), or
  // else, after the file's last chunk, EndFile.
  TextInput* input();
  // Takes the strings of `kept` for the commands that have none kept yet.
  void Took(size_t lines, CommandLines& kept);
  // Instead of Took's lines: the file had a line too long to be kept.
  void KeepNothing();
  bool Include(std::string_view include_line, size_t word_end,
               const std::function<bool()>& may_report = {});
  void EndFile();
  // Instead, when reading the file failed: shows (10,1) naming it, and the
  // pass fails.
  void ReadFailed();

 private:
  bool OpenFile(const std::string& name, FileIdentity& identity);
  bool NextRead(ScriptLine& line);
  bool NextKept(ScriptLine& line);
  bool Switch(std::string_view include_line, size_t word_end,
              const std::function<bool()>& may_report = {});
  void Keep(const ScriptLine& line);
  void KeepComplete();
  std::string Where() const;

  Command wanted_ = Command::None;
  bool all_ = true;
  bool failed_ = false;
  bool open_ = false;
  std::string name_;          // the current file, as named
  size_t line_number_ = 0;    // of the line last read from it

  // Reading the file: the input, and what is kept of it for later passes.
  TextInput input_;
  bool reading_ = false;
  std::string resolved_;
  FileStamp stamp_;
  std::shared_ptr<ScriptCommands> keeping_;

  // Or taking the kept lines of an unchanged file.
  std::shared_ptr<const ScriptCommands> kept_;
  size_t kept_position_ = 0;

  // The files of this pass's chain: the first apart, since most scripts
  // include nothing and every pass opens one.
  FileIdentity top_;
  FileIdentitySet opened_;
};

// The kept lines stay in memory for the build; a file that changed on disk
// since it was read is read anew. MakeHelp forgets them when it ends.
void ForgetScripts();
