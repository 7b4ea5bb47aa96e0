// Reads a project file (.HPJ) into a Project: [OPTIONS], [FILES], [MAP] with
// the headers it includes, [CONFIG], [ALIAS], [BUILDTAGS], [BITMAPS],
// [WINDOWS] and [BAGGAGE]. Sections, options and keys are matched without
// regard to case; ';' starts a comment line; CR LF and LF both end a line.
#pragma once

#include <string>

#include "help_compiler/diagnostics.h"
#include "help_compiler/project.h"

// Fills `project` from the project file at `path` (as found on disk) and
// reports what is wrong with it. The project's WARNING= becomes the warning
// level of `diagnostics`, for these messages and for every later stage's.
// False when the file cannot be read at all.
bool ReadProjectFile(const std::string& path, Project& project, Diagnostics& diagnostics);

// What the help compiler writes for the project file at `path`: the base
// name in upper case with .HLP, in the project file's folder.
std::string HelpFileFor(const std::string& path);
