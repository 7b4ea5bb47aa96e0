// qlkshell: the shell window on the desktop. Runs the program's WINMAIN with
// the desktop implementation of the platform layer (Qt 6 Widgets).
//
//   qlkshell          in the folder that holds the metascripts
#include <QApplication>

#include <cstdio>
#include <optional>
#include <string>

#include "platform/desktop/desktop.h"
#include "platform/desktop/display_check.h"
#include "platform/os/standard_streams.h"
#include "platform/os/temp_file.h"
#include "shell/main_window.h"

namespace {

// The program's instance: a token that the window model does not look into.
char instance_token;

// The command line after the program's name, as the entry point takes it
// (it does not use it).
std::string CommandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  OpenStandardStreams();
  RemoveTempFilesOnSignals();
  if (!DisplayNamed()) {
    std::fprintf(stderr, "%s\n", kNoDisplayMessage);
    return 1;
  }
  std::string command_line = CommandLine(argc, argv);
  std::optional<QApplication> application;
  {
    // Only opening the display is guarded; later errors are Qt's own.
    StartupGuard guard;
    application.emplace(argc, argv);
  }
  PrepareApplication(*application);
  Desktop desktop;
  return WINMAIN(&instance_token, nullptr, command_line.c_str(), SW_SHOWNORMAL);
}
