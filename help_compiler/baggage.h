// [BAGGAGE]: files stored in the help file as they are, each an internal file
// named by its file name, for the program the help file serves to read.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "help_compiler/diagnostics.h"
#include "help_compiler/project.h"

// The internal file's name for a [BAGGAGE] line: its last part.
std::string BaggageName(std::string_view name);

// The baggage files by their internal names. One that cannot be read is an
// error naming the project line (one not found was reported by the project
// file reader).
std::map<std::string, std::string> BaggageFiles(const Project& project, Diagnostics& diagnostics);
