// Starting programs and the help viewer on this machine.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"

// The folder that holds the running program, as the system reports it
// (/proc/self/exe); empty when it cannot tell. StartProgram looks there for
// the programs installed with this one: "hcp.exe" is an hcp.exe on PATH,
// else the hcp beside the running program, else an hcp on PATH.
std::string RunningProgramFolder();

// Splits a command line into words as the original platform did: spaces
// and tabs separate words, double quotes group words (the quotes are not
// part of the word), a backslash before a quote makes it literal.
std::vector<std::string> SplitCommandLine(std::string_view command_line);

// Starts the program named by the first word of `command_line`, directly
// (never through a shell) and detached: it is not waited for and leaves no
// zombie. Returns 33 when it was started; otherwise writes one line naming
// the program to standard error and returns 2 (file not found).
UINT StartProgram(std::string_view command_line, int show);

// HELP_INDEX starts the help viewer on `help_file`; HELP_QUIT ends the
// viewer this process started for that file, if it still runs.
BOOL ShowHelpFile(std::string_view help_file, UINT command);
