// The error log that [OPTIONS] ERRORLOG names: every message of the run, one
// a line, and a summary line, written anew on every run so that the shell's
// Error File never shows an older run.
#pragma once

#include <string>

#include "help_compiler/diagnostics.h"

// "GUIDE.HLP written: 0 errors, 2 warnings" or
// "GUIDE.HLP not written: 1 error, 0 warnings".
std::string SummaryLine(const std::string& help_file_name, bool written,
                        const Diagnostics& diagnostics);

// The log's text: each message as FormatMessage gives it, then the summary;
// lines end with CR LF, as the platform's text files do.
std::string ErrorLogText(const Diagnostics& diagnostics, const std::string& summary);
