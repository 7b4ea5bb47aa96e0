// quillmark: the help source compiler on the command line.
//
//   quillmark compile [SOURCE] [--werror]     build the topic, header and project files
//   quillmark configure NAME [--editor CMD]   store the settings
//   quillmark dump FILE.HLP             show and check a help file
//   quillmark hc PROJECT                compile a help project into a help file
//   quillmark build [SOURCE] [--werror] compile, then the help compiler on the project file
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "compiler/build_driver.h"
#include "compiler/messages.h"
#include "app/build_command.h"
#include "app/hc_command.h"
#include "app/usage_error.h"
#include "compiler/script_check.h"
#include "help_compiler/dump.h"
#include "help_compiler/help_compiler.h"
#include "platform/os/standard_streams.h"
#include "platform/os/temp_file.h"
#include "platform/platform.h"
#include "platform/os/profile.h"
#include "platform/os/utf8_cut.h"
#include "platform/os/terminal_platform.h"
#include "resources/string_table.h"
#include "shell/compile_command.h"
#include "shell/settings.h"

namespace {

// The metascript that Compile RTF builds: [Quillmark] QLK, read as it does.
std::string StoredSource() {
  constexpr int Size = 250;
  char Buffer[Utf8Capacity(Size)];
  GetPrivateProfileString("Quillmark", "QLK", "", Buffer, sizeof Buffer, IniName);
  Utf8Cut(Buffer, Size - 1);
  return Buffer;
}

// The warnings of the check of the metascript that a build of `source`
// reads; none for a name that the build refuses.
std::vector<ScriptWarning> CheckScript(const std::string& source) {
  if (source.empty()) return {};
  BuildNames names = DeriveNames(source);
  if (names.InFilename == names.OutFilename) return {};
  return CheckMetascript(names.InFilename);
}

void ShowWarnings(const std::vector<ScriptWarning>& warnings, bool as_errors) {
  for (const ScriptWarning& warning : warnings) {
    std::fprintf(stderr, "%s\n", FormatWarning(warning, as_errors).c_str());
  }
}

// Runs `build` with the check of the metascript it reads. With --werror the
// check runs first, and a warning stops the build before it touches a file.
// Otherwise the check reads the metascript on a thread of its own while the
// build runs, and its warnings follow the build's messages.
int WithScriptCheck(const std::string& name, bool werror, const std::function<int()>& build) {
  if (werror) {
    std::vector<ScriptWarning> warnings = CheckScript(name);
    ShowWarnings(warnings, true);
    if (!warnings.empty()) {
      std::fprintf(stderr, "quillmark: %s: not built: warnings are errors with --werror\n",
                   DeriveNames(name).InFilename.c_str());
      return 1;
    }
    return build();
  }
  std::future<std::vector<ScriptWarning>> check =
      std::async(std::launch::async | std::launch::deferred, CheckScript, name);
  int status = build();
  ShowWarnings(check.get(), false);
  return status;
}

int Compile(const std::optional<std::string>& source, bool werror) {
  return WithScriptCheck(source ? *source : StoredSource(), werror, [&] {
    if (!source) return CompileRTF() == 1 ? 0 : 1;
    if (MakeHelp(*source) != 1) return 1;
    Start = IDS_SUCCESS;
    Title = IDS_CAPTION;
    InfoBox(Start, Title);
    return 0;
  });
}

int Build(const std::optional<std::string>& source, bool werror) {
  return WithScriptCheck(source ? *source : StoredSource(), werror,
                         [&] { return BuildHelp(source, werror); });
}

// Says on standard error what in NAME the configuration dialog would not
// expect (its hint asks for a base name without extension, in the current
// folder), and what is stored all the same.
void WarnOfName(const std::string& name, const std::string& DT) {
  std::vector<std::string> faults;
  std::string base = name.substr(name.find_last_of("/\\") == std::string::npos
                                     ? 0 : name.find_last_of("/\\") + 1);
  if (Utf8Prefix(name, 8) < name.size()) faults.push_back("is longer than 8 characters");
  if (base.find('.', 1) != std::string::npos) faults.push_back("carries an extension");
  std::error_code error;
  if (base.size() < name.size() || std::filesystem::is_directory(name, error)) {
    faults.push_back("names a folder");
  }
  for (const std::string& fault : faults) {
    std::fprintf(stderr, "quillmark: warning: the name '%s' %s\n", name.c_str(), fault.c_str());
  }
  if (!faults.empty()) {
    std::fprintf(stderr, "quillmark: warning: storing '%s': the metascript %s.src, the help file %s.hlp\n",
                 DT.c_str(), DT.c_str(), DT.c_str());
  }
}

// Stores the settings as the configuration dialog's OK does: the first 8
// characters of the name (refused with fewer than 2) and the first 149 of
// the editor command line. Unlike the dialog, says when nothing was stored.
int Configure(const std::string& name, const std::optional<std::string>& editor) {
  std::string DT = name.substr(0, Utf8Prefix(name, 8));
  if (DT.size() < 2) {
    std::fprintf(stderr, "quillmark: configure: the source name must have at least 2 characters\n");
    return kUsageError;
  }
  // A line break would end the setting's line: the part after it would be
  // lost, or read as a setting of its own.
  if (name.find_first_of("\r\n") != std::string::npos ||
      (editor && editor->find_first_of("\r\n") != std::string::npos)) {
    std::fprintf(stderr, "quillmark: configure: the name and the editor command line cannot hold a line break\n");
    return kUsageError;
  }
  WarnOfName(name, DT);
  char TED[Utf8Capacity(150)];
  if (editor) {
    std::snprintf(TED, sizeof TED, "%s", editor->c_str());
  } else {
    GetPrivateProfileString("Text Editor", "Editor", "notepad.exe", TED, sizeof TED, IniName);
  }
  Utf8Cut(TED, 149);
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
               "the header file (HHH) and the project file (HPJ) of the help compiler (compile); "
               "compiles a help project into a Windows 3.1 help file (hc), both in one step "
               "(build), and shows what a help file holds (dump)."};
  app.set_version_flag("--version", "quillmark 3.1");
  app.require_subcommand(1);

  std::optional<std::string> source;
  CLI::App* compile = app.add_subcommand(
      "compile", "Compile SOURCE, or the metascript stored by 'configure' when none is named");
  compile->add_option("SOURCE", source, "the metascript (guide, guide.src, docs/guide)");
  bool werror = false;
  compile->add_flag("--werror", werror,
                    "treat warnings about the metascript as errors: exit 1 and write nothing");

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
    return EndOnParseError("quillmark", app, error, argc, argv);
  }
  if (compile->parsed()) return Compile(source, werror);
  if (dump->parsed()) return RunDump(help_file, std::cout, std::cerr);
  if (hc->parsed()) return CompileHelpProject(project);
  if (build->parsed()) return Build(build_source, warnings_are_errors);
  return Configure(name, editor);
}
