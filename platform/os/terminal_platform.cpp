#include "platform/os/terminal_platform.h"

TerminalPlatform::TerminalPlatform(std::string program, std::FILE* out, std::FILE* err)
    : program_(std::move(program)), out_(out), err_(err) {}

std::string TerminalMessageLine(std::string_view program, std::string_view subject,
                                std::string_view text) {
  std::string line(program);
  line += ": ";
  if (!subject.empty()) {
    line += subject;
    line += ": ";
  }
  for (char c : text) line += (c == '\n') ? ' ' : c;
  line += '\n';
  return line;
}

int TerminalPlatform::MessageBox(HWND, std::string_view text, std::string_view, UINT flags,
                                 std::string_view subject) {
  std::FILE* stream = (flags & MB_ICONMASK) == MB_ICONSTOP ? err_ : out_;
  std::string line = TerminalMessageLine(program_, subject, text);
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fflush(stream);
  // Nobody can answer a question here; No is the answer that changes nothing.
  return (flags & MB_BUTTONMASK) == MB_YESNO ? IDNO : IDOK;
}
