// The name this program speaks with on standard error ("qlkshell",
// "quillmark"): the name it was started by, so that every line of one
// program begins the same way.
#pragma once

#include <string>
#include <string_view>

const std::string& ProgramName();

// One line on standard error: "NAME: text", then ": " and the system's
// reason when `error` (an errno value) is not 0. A line break inside `text`
// would split the line, so it is written as a space.
void WriteErrorLine(std::string_view text, int error = 0);
