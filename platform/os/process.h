// Starting programs and the help viewer on this machine.
#pragma once

#include <functional>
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
// zombie. The other words are its arguments; after a first word of
// "notepad.exe" (in any case) the rest of the line, blanks trimmed at both
// ends, is one argument, as Notepad took it. Returns 33 when it was started;
// otherwise writes one line naming the program and the system's reason to
// standard error and returns 2 (file not found).
UINT StartProgram(std::string_view command_line, int show);

// The folders where a help file named without a folder is looked for, in
// order: the current folder, then share/quillmark/ in the parent of the
// running program's folder (<prefix>/bin/../share/quillmark), where the
// build and the installation put the product's own help files. Without a
// known program folder, the current folder alone.
std::vector<std::string> HelpFileFolders();

// HELP_INDEX shows `help_file` in the help viewer: a viewer this process
// started on the file still runs and the file is unchanged since (inode,
// size, time): that viewer is brought forward and no other started; the
// file was rebuilt since: that viewer is ended and a new one started.
// HELP_QUIT ends the viewers this process started for that file.
BOOL ShowHelpFile(std::string_view help_file, UINT command);

// Brings the window of a running program (by its pid) forward. The desktop
// sets one that knows its window system; without one nothing is raised.
using WindowRaiser = std::function<void(int pid)>;
void SetWindowRaiser(WindowRaiser raiser);
