// How `quillmark` and `hcp` end on a command line they cannot take: one line
// that names the program (and the command), the bad word, and a line that
// points to the help; exit status 2.
#pragma once

#include <CLI/CLI.hpp>

#include <string>

inline constexpr int kUsageError = 2;

// What to return from main after `error`: 0 for --help and --version (after
// printing them), else kUsageError after the two lines on standard error.
int EndOnParseError(const std::string& program, CLI::App& app, const CLI::ParseError& error,
                    int argc, char** argv);
