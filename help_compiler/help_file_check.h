// The format's invariants, checked on a help file that ReadHelpFile could
// read: what a viewer relies on (sizes, sorted keys and lookups from the
// root, a closed topic chain, fonts in range, pictures
// present) and what a Windows 3.1 file must not hold (later versions'
// |SYSTEM records). Each problem is one line of text.
#pragma once

#include <string>
#include <vector>

#include "help_compiler/help_file_reader.h"

std::vector<std::string> CheckHelpFile(const HelpFile& help);

// Jumps and pop-ups to a context that |CONTEXT lacks. A help file may hold
// them (the compiler warns of each and the viewer says that the topic does
// not exist), so they are listed apart from the problems.
std::vector<std::string> UnresolvedJumps(const HelpFile& help);
