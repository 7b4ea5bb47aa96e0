// What `quillmark hc` and `hcp` share: the description and the project
// argument (a usage error ends both through EndOnParseError).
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
