// Where the names a project file gives are found on disk.
#pragma once

#include <string>
#include <string_view>

#include "help_compiler/project.h"

// The file that `name` (a topic file, a [MAP] include, a baggage file) stands
// for: an absolute name as it is; a relative one in the ROOT folders when the
// project gives them, else in the project file's folder, and when it is not
// there, in the current folder (our project files name topic files relative to
// the folder the metascript was compiled in). Each part of the name is matched
// without regard to case, and '\\' separates folders. Empty when no regular
// file is found.
std::string FindProjectFile(const Project& project, std::string_view name);

// `name` joined to `folder` ("" is the current folder).
std::string JoinPath(const std::string& folder, std::string_view name);
