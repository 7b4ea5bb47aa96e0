// The three output writers. Each writes one string to its open file and
// reports a failed write with the message code of that file: (9,1) for the
// topic file, (8,1) for the project file, (15,1) for the header file.
//
// A failure is reported once per file, whether it shows at a write, at a
// flush or at the close; after it the file takes no more writes, and the
// pass that owns the file stops and fails.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/text_output.h"

class OutputFile {
 public:
  explicit OutputFile(unsigned write_error_id) : write_error_id_(write_error_id) {}

  bool Create(const std::string& name);
  bool Append(const std::string& name);
  // Gathers the text in memory instead, from empty, about `expected` bytes;
  // see gathered().
  void CreateInMemory(size_t expected) {
    reported_ = false;
    gathered_newlines_ = 0;
    text_.CreateInMemory(expected);
  }

  // Writes `text`; on the first failure shows the write error. (Inline: a
  // topic file takes millions of pieces.)
  void Write(std::string_view text) {
    if (!reported_ && !text.empty() && !text_.Write(text)) Report();
  }
  // The same for a piece of a metascript line: it holds no newline, or one
  // as its last character, which spares the search for newlines.
  void WritePiece(std::string_view piece) {
    if (!reported_ && !piece.empty() && !text_.WriteLine(piece)) Report();
  }

  // Writes text as it was gathered in memory, CR LF already in place, which
  // holds `newlines` line ends. When writing behind, the bytes are not
  // copied: they must stay unchanged until WaitWritten with the number
  // returned.
  size_t WriteGathered(std::string_view bytes, size_t newlines) {
    if (reported_) return 0;
    gathered_newlines_ += newlines;
    size_t ticket = text_.WriteLent(bytes);
    if (text_.failed()) Report();
    return ticket;
  }
  void WaitWritten(size_t ticket) { text_.WaitLent(ticket); }
  std::string_view gathered() const { return text_.gathered(); }

  // The line ends written so far: the number of the line being written,
  // less one.
  size_t newlines() const { return text_.newlines() + gathered_newlines_; }

  // Closes the file; shows the write error if the close lost data and no
  // failure was shown before. True when everything reached the file.
  bool Close();

  bool failed() const { return reported_; }

  // See TextOutput: for a large file, written while the next part is made.
  void SetWriteBehind(bool on) { text_.SetWriteBehind(on); }
  // Waits for what is being written behind; shows the write error if it
  // failed. True when everything so far was written.
  bool Settle() {
    if (!reported_ && !text_.Settle()) Report();
    return !reported_;
  }

 private:
  void Report();

  unsigned write_error_id_;
  std::string name_;
  TextOutput text_;
  size_t gathered_newlines_ = 0;
  bool reported_ = false;
};

inline void WriteLine(OutputFile& OutFile, std::string_view Line) { OutFile.Write(Line); }
inline void WriteHPJ(OutputFile& HPJFile, std::string_view Line) { HPJFile.Write(Line); }
inline void WriteHeader(OutputFile& HeaderFile, std::string_view Line) { HeaderFile.Write(Line); }

// WriteLine for a piece that holds no newline but perhaps as its last
// character, such as a line of the metascript, the rest of one or a word of
// one: it is copied without a search for newlines.
inline void WriteLinePiece(OutputFile& OutFile, std::string_view Piece) { OutFile.WritePiece(Piece); }

// The files of the three kinds, each with its own write error. The topic
// file, by far the largest, is written behind (see TextOutput).
struct TopicOutput : OutputFile { TopicOutput(); };
struct HeaderOutput : OutputFile { HeaderOutput(); };
struct ProjectOutput : OutputFile { ProjectOutput(); };
