// Reads a project file (.HPJ) into a Project: [OPTIONS], [FILES], [MAP] with
// the headers it includes, [CONFIG], [ALIAS], [BUILDTAGS], [BITMAPS],
// [WINDOWS] and [BAGGAGE]. Sections, options and keys are matched without
// regard to case; ';' starts a comment line; CR LF and LF both end a line.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "help_compiler/diagnostics.h"
#include "help_compiler/project.h"

// Fills `project` from the project file at `path` (as found on disk) and
// reports what is wrong with it. The project's WARNING= becomes the warning
// level of `diagnostics`, for these messages and for every later stage's.
// False when the file cannot be read at all.
bool ReadProjectFile(const std::string& path, Project& project, Diagnostics& diagnostics);

// The [MAP] section of a project, read apart: the headers it includes may be
// most of a large project's reading, and the map is needed only once the
// topics are read.
struct DeferredMap {
  std::vector<std::pair<std::string, int>> lines;  // the section's lines and their numbers
  bool present = false;
  std::size_t message_at = 0;  // where its messages stand among the project's
};

// The same, leaving [MAP] to ReadDeferredMap (`project.map` and
// `map_headers` stay empty until then).
bool ReadProjectFile(const std::string& path, Project& project, Diagnostics& diagnostics, DeferredMap& map);

// Reads the [MAP] that ReadProjectFile left into `project`, its messages to
// `messages`; ShowDeferredMap puts them in their place among those of the
// project file in `diagnostics`, as if it had been read with the rest.
void ReadDeferredMap(const DeferredMap& map, Project& project, Diagnostics& messages);
void ShowDeferredMap(const DeferredMap& map, const Diagnostics& messages, Diagnostics& diagnostics);

// What the help compiler writes for the project file at `path`: the base
// name in upper case with .HLP, in the project file's folder.
std::string HelpFileFor(const std::string& path);
