// The nine project file passes. The first creates the project file with its
// [OPTIONS] section; each of the others appends one section, so the
// sections always stand in the same order.
#pragma once

#include <string>

// The names of the topic file and the header file of the build running now;
// set by MakeHelp before the first pass.
extern const std::string* OUT;
extern const std::string* Header;

// Each returns -1 when its section was written to the end of the input and
// 0 when it failed (after showing the failure).
int CreateHPJOptionsFromMetascript(const std::string& InFilename, const std::string& HPJFilename);
int CreateHPJFilesFromMetascript(const std::string& InFilename, const std::string& HPJFilename);
int CreateHPJMapFromMetascript(const std::string& InFilename, const std::string& HPJFilename);
int CreateHPJBuildtagsFromMetascript(const std::string& InFilename,
                                     const std::string& HPJFilename);
int CreateHPJConfigFromMetascript(const std::string& InFilename, const std::string& HPJFilename);
int CreateHPJBitmapsFromMetascript(const std::string& InFilename, const std::string& HPJFilename);
int CreateHPJAliasFromMetascript(const std::string& InFilename, const std::string& HPJFilename);
int CreateHPJWindowsFromMetascript(const std::string& InFilename, const std::string& HPJFilename);
int CreateHPJBaggageFromMetascript(const std::string& InFilename, const std::string& HPJFilename);
