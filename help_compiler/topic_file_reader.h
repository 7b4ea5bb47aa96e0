// Reads a topic file (RTF in the help compiler's dialect) into the model of
// topics. Problems are reported to `diagnostics` with the file's name as the
// project file gives it (`name`) and the topic's number.
#pragma once

#include <string>
#include <string_view>

#include "help_compiler/diagnostics.h"
#include "help_compiler/help_model.h"

// Appends the topics of the file at `path` to `model`. False when the file
// could not be read or is broken beyond use (an error was reported).
bool ReadTopicFile(const std::string& path, const std::string& name, HelpModel& model,
                   Diagnostics& diagnostics);

// The same for a topic file's text already in memory.
bool ReadTopicFileText(std::string_view rtf, const std::string& name, HelpModel& model,
                       Diagnostics& diagnostics);
