// The help compiler: a project file and its topic files become a Windows 3.1
// help file. The stages, each in a file of its own:
//   project_file_reader  the project file and the headers [MAP] includes
//   topic_file_reader    topic files (RTF in the help compiler's dialect)
//                        into the model of topics (help_model)
//   topic_layout         the model as |TOPIC blocks, fonts and offsets
//   help_file_writer     the internal files and the container
//   help_file_reader     reads a help file back (quillmark dump)
#pragma once

#include <string>

#include "help_compiler/diagnostics.h"

// Compiles PROJECT (or PROJECT.HPJ, found without regard to case). Prints each
// message on standard error and into the error log, and returns the exit
// status: 0 when the help file was written, 1 when an error stopped it, 2 for
// a usage error.
int CompileHelpProject(const std::string& project);
