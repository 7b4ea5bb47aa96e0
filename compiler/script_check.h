// A look over a metascript for what is likely a mistake although the build
// accepts it: a misspelled command word, braces that leave a topic's RTF
// groups unbalanced, and lines that an .INCLUDE keeps from being read. The
// check reads the metascript and the files it includes as the passes do,
// on its own, and writes nothing, so it can run before a build.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ScriptWarning {
  std::string file;  // as named: the metascript, or as its .INCLUDE names it
  size_t line = 0;   // counted from 1
  std::string text;
};

// The warnings for the metascript `InFilename`, in reading order. A file
// that cannot be opened ends the check without a warning: the build
// reports it.
std::vector<ScriptWarning> CheckMetascript(const std::string& InFilename);

// "FILE:LINE: warning: TEXT", or "error" for "warning" when `as_error`.
std::string FormatWarning(const ScriptWarning& warning, bool as_error);
