// What `quillmark hc` and `hcp` share: the project argument and how a
// usage error ends them, so that both print the same and exit alike.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "help_compiler/help_compiler.h"

inline constexpr char kHelpCompilerDescription[] =
    "Compile the help project PROJECT into a help file (PROJECT.HLP beside it)";

inline void AddProjectArgument(CLI::App& command, std::string& project) {
  command.add_option("PROJECT", project, "the project file (guide, GUIDE.HPJ, docs/guide.hpj)")
      ->required();
}

// Prints what CLI11 says about the command line; 0 after --help or
// --version, else 2 (a usage error).
inline int ParseErrorStatus(CLI::App& app, const CLI::ParseError& error) {
  return app.exit(error) == 0 ? 0 : 2;
}
