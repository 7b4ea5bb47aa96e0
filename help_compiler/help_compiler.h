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

// What one run did, besides its messages.
struct HelpCompileOutcome {
  int status = 1;          // 0 written, 1 an error stopped it, 2 a usage error
  std::string project;     // the project file as found; empty when it was not
  std::string help_file;   // where the help file goes; empty when unknown
  std::string error_log;   // the error log written; empty when none
  // Why the error log could not be written; the status says only whether
  // the help file was.
  std::string log_failure;
  std::string summary;     // "GUIDE.HLP written: 0 errors, 1 warning"
};

struct HelpCompileOptions {
  // A warning keeps the help file from being written, as an error does: the
  // last good help file stays.
  bool warnings_are_errors = false;
};

// Compiles PROJECT (or PROJECT.HPJ, found without regard to case) and
// writes the help file beside it, under a temporary name renamed at the end,
// so that a failed run leaves the previous help file as it was. Messages go
// to `diagnostics` only; the error log that ERRORLOG names is rewritten with
// them and the summary. For callers that show the messages themselves
// (quillmark build names the metascript lines behind them).
HelpCompileOutcome CompileHelpProject(const std::string& project, Diagnostics& diagnostics,
                                      const HelpCompileOptions& options = {});

// Prints the summary of a run, and that the error log could not be written,
// on standard error.
void PrintOutcome(const HelpCompileOutcome& outcome);

// The same, printing each message and the summary on standard error. Returns
// the exit status: 0 when the help file was written, 1 when an error stopped
// it, 2 for a usage error.
int CompileHelpProject(const std::string& project);
