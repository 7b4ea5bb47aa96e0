// A file's bytes, read whole: pictures, baggage and the icon are stored as
// they are read.
#pragma once

#include <string>

// False when the file cannot be opened or read, or is no regular file (a
// named pipe, a device).
bool ReadWholeFile(const std::string& path, std::string& bytes);
