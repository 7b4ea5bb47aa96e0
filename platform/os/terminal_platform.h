// The platform of the command line: a message box becomes one printed line,
// stop messages on standard error and the others on standard output. The
// cursor and capture calls only keep their state.
#pragma once

#include <cstdio>
#include <string>

#include "platform/platform.h"

class TerminalPlatform : public Platform {
 public:
  explicit TerminalPlatform(std::string program = "quillmark", std::FILE* out = stdout,
                            std::FILE* err = stderr);

  int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags,
                 std::string_view subject) override;

 private:
  std::string program_;
  std::FILE* out_;
  std::FILE* err_;
};

// The line printed for a message box: "program: subject: text", the lines of
// the text joined by spaces, the subject left out when there is none.
std::string TerminalMessageLine(std::string_view program, std::string_view subject,
                                std::string_view text);
