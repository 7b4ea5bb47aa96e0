// The one entry into the help source compiler.
#pragma once

#include <string>

// The four names of one build, derived from the source name.
struct BuildNames {
  std::string InFilename;      // the metascript, extension SRC unless it has one
  std::string OutFilename;     // the topic file, RTF
  std::string HPJFilename;     // the project file, HPJ
  std::string HeaderFilename;  // the header file, HHH
};

// Derives the four names of a build from `source`: upper case, the source's
// own extension kept, the outputs' extensions replaced.
BuildNames DeriveNames(const std::string& source);

// Builds the topic, header and project files from the metascript `RTFFile`
// (despite its name, the source). Shows every failure and returns 0 after
// the first; returns 1 when all eleven passes succeeded. The outputs are
// written beside their places and take their names only then, so a failed
// build leaves the last good ones. A metascript that is one of its outputs
// (by name or as the same file) is refused before anything is written; a
// build that runs out of memory fails with its own message. Holds the wait
// cursor and the mouse capture while it runs.
int MakeHelp(const std::string& RTFFile);
