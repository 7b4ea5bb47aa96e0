// show_help_file NAME: shows the help file NAME as the shell window's help
// buttons do, and exits with 0 when the viewer was started. The tests copy
// it into a folder of their own, so that the running program's folder, and
// with it the folder of the installed help files, is one they chose.
#include <cstdio>

#include "platform/os/process.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: show_help_file NAME\n");
    return 2;
  }
  return ShowHelpFile(argv[1], HELP_INDEX) == TRUE ? 0 : 1;
}
