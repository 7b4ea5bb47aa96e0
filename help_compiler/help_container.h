// The help file's container: the file header, the internal files each behind
// its FILEHEADER, and the directory (a B+ tree of names) that finds them.
#pragma once

#include <map>
#include <string>

// `files` maps each internal file's name to its content. The files stand in
// name order after the header, the directory last.
std::string BuildHelpContainer(const std::map<std::string, std::string>& files);
