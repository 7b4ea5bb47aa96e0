// quillmark build: from a metascript to the help file in one command. The
// eleven passes write the topic, header and project files; the help
// compiler then makes the help file from the project file, and each of its
// messages about the topic file names the metascript line behind it.
#pragma once

#include <optional>
#include <string>

#include "compiler/topic_line_map.h"
#include "help_compiler/diagnostics.h"

// Builds SOURCE, or without it the metascript stored in the settings (as
// Compile RTF does). With `warnings_are_errors`, a warning keeps the help
// file from being written, as an error does. Returns the help compiler's
// exit status: 0 when the help file was written, 1 when a pass or an error
// stopped the build, 2 for a usage error.
int BuildHelp(const std::optional<std::string>& source, bool warnings_are_errors);

// The line a message of the help compiler is printed as. A message about
// line N of `topic_file` that `lines` can place is named by the metascript
// file and line: "GUIDE.SRC:12: warning 4113: unresolved jump or pop-up
// 'gloss_x'"; any other as the help compiler prints it.
std::string BuildMessageLine(const Message& message, const std::string& topic_file,
                             const TopicLineMap& lines);
