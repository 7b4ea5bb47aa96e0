// hcp: the help compiler under the name that the shell window's Help
// Compiler button starts ("hcp.exe GUIDE.hpj"). `hcp PROJECT` is
// `quillmark hc PROJECT`: the same code, messages and exit codes.
#include <CLI/CLI.hpp>

#include <string>

#include "app/hc_command.h"
#include "app/usage_error.h"

int main(int argc, char** argv) {
  CLI::App app{kHelpCompilerDescription, "hcp"};
  app.set_version_flag("--version", "hcp 3.1");
  std::string project;
  AddProjectArgument(app, project);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    return EndOnParseError("hcp", app, error, argc, argv);
  }
  return CompileHelpProject(project);
}
