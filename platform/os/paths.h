// Folder names on this platform.
#pragma once

#include <string>

// What separates the folders of a path ('\\' on Windows).
inline constexpr char kDirectorySeparator = '/';

// The current directory, however long it is; "" when it cannot be
// determined (for example when it has been removed).
std::string CurrentDirectory();
