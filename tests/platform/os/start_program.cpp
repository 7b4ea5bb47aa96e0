// start_program COMMAND-LINE: starts the command line as the shell window's
// buttons do, and exits with 0 when it was started. The tests copy it into
// a folder of their own, so that the running program's folder is one they
// chose.
#include <cstdio>

#include "platform/os/process.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: start_program COMMAND-LINE\n");
    return 2;
  }
  return StartProgram(argv[1], SW_SHOWMINIMIZED) > 31 ? 0 : 1;
}
