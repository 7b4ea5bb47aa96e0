// quillmark: the help source compiler on the command line.
//
//   quillmark compile [SOURCE]          build the topic, header and project files
//   quillmark configure NAME [--editor CMD]   store the settings
//   quillmark dump FILE.HLP             show and check a help file
//   quillmark hc PROJECT                compile a help project into a help file
//   quillmark build [SOURCE] [--werror] compile, then the help compiler on the project file
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "compiler/build_driver.h"
#include "compiler/messages.h"
#include "app/build_command.h"
#include "app/hc_command.h"
#include "help_compiler/dump.h"
#include "help_compiler/help_compiler.h"
#include "platform/os/standard_streams.h"
#include "platform/os/temp_file.h"
#include "platform/platform.h"
#include "platform/os/profile.h"
#include "platform/os/terminal_platform.h"
#include "resources/string_table.h"
#include "shell/compile_command.h"
#include "shell/settings.h"

namespace {

constexpr int kUsageError = 2;

int Compile(const std::optional<std::string>& source) {
  if (!source) return CompileRTF() == 1 ? 0 : 1;
  if (MakeHelp(*source) != 1) return 1;
  Start = IDS_SUCCESS;
  Title = IDS_CAPTION;
  InfoBox(Start, Title);
  return 0;
}

// Stores the settings as the configuration dialog's OK does: the first 8
// characters of the name (refused with fewer than 2) and the first 149 of
// the editor command line. Unlike the dialog, says when nothing was stored.
int Configure(const std::string& name, const std::optional<std::string>& editor) {
  std::string DT = name.substr(0, 8);
  if (DT.size() < 2) {
    std::fprintf(stderr, "quillmark: the source name must have at least 2 characters\n");
    return kUsageError;
  }
  char TED[150];
  if (editor) {
    std::snprintf(TED, sizeof TED, "%s", editor->c_str());
  } else {
    GetPrivateProfileString("Text Editor", "Editor", "notepad.exe", TED, sizeof TED, IniName);
  }
  if (int error = WriteIni(DT.c_str(), TED)) {
    std::fprintf(stderr, "quillmark: %s: the settings were not stored: %s\n",
                 ProfilePath(IniName).c_str(), std::strerror(error));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  OpenStandardStreams();
  RemoveTempFilesOnSignals();
  TerminalPlatform terminal;
  UsePlatform(&terminal);

  CLI::App app{"Quillmark help source compiler: turns a metascript into the topic file (RTF), "
               "the header file (HHH) and the project file (HPJ) of the help compiler."};
  app.set_version_flag("--version", "quillmark 3.1");
  app.require_subcommand(1);

  std::optional<std::string> source;
  CLI::App* compile = app.add_subcommand(
      "compile", "Compile SOURCE, or the metascript stored by 'configure' when none is named");
  compile->add_option("SOURCE", source, "the metascript (guide, guide.src, docs/guide)");

  std::string name;
  std::optional<std::string> editor;
  CLI::App* configure = app.add_subcommand(
      "configure", "Store the source base name and the editor command line in the settings");
  configure->add_option("NAME", name, "the metascript's base name, without extension")->required();
  configure->add_option("--editor", editor, "the text editor's command line");

  std::string help_file;
  CLI::App* dump = app.add_subcommand("dump", "Show what a help file holds and check it against the format");
  dump->add_option("FILE", help_file, "the help file (FILE.HLP)")->required();
  std::string project;
  CLI::App* hc = app.add_subcommand("hc", kHelpCompilerDescription);
  AddProjectArgument(*hc, project);

  std::optional<std::string> build_source;
  bool warnings_are_errors = false;
  CLI::App* build = app.add_subcommand(
      "build", "Compile SOURCE (or the stored metascript), then its project file into a help file");
  build->add_option("SOURCE", build_source, "the metascript (guide, guide.src, docs/guide)");
  build->add_flag("--werror", warnings_are_errors,
                  "treat warnings as errors: the help file is not written (the last one stays)");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    int status = app.exit(error);
    return status == 0 ? 0 : kUsageError;
  }
  if (compile->parsed()) return Compile(source);
  if (dump->parsed()) return RunDump(help_file, std::cout, std::cerr);
  if (hc->parsed()) return CompileHelpProject(project);
  if (build->parsed()) return BuildHelp(build_source, warnings_are_errors);
  return Configure(name, editor);
}
