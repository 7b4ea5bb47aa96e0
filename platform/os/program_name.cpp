#include "platform/os/program_name.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

const std::string& ProgramName() {
  // glibc keeps the last part of argv[0] from before main.
  static const std::string name =
      program_invocation_short_name != nullptr && program_invocation_short_name[0] != '\0'
          ? program_invocation_short_name
          : "quillmark";
  return name;
}

void WriteErrorLine(std::string_view text, int error) {
  std::string line = ProgramName();
  line += ": ";
  for (char c : text) line += (c == '\n' || c == '\r') ? ' ' : c;
  if (error != 0) {
    line += ": ";
    line += std::strerror(error);
  }
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}
