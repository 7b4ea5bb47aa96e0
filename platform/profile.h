// The private-profile calls: settings kept in an INI text file.
#pragma once

#include <string>
#include <string_view>

#include "platform/win_types.h"
extern const char IniName[13];

// Copies the value of `key` in `section` of the settings file `file` into
// `buffer`, cut to capacity - 1 characters and terminated. Section and key
// match without regard to case. The default is copied (cut the same way)
// only when the file, the section or the key is missing; a key with an
// empty value gives the empty string. Returns the number of characters
// copied.
int GetPrivateProfileString(std::string_view section, std::string_view key,
                            std::string_view default_value, char* buffer, int capacity,
                            std::string_view file);

// Sets `key` in `section` to `value`, creating file, section and key when
// missing; every other line of the file stays as it was, byte for byte. The
// file is replaced atomically. Returns FALSE when the file could not be
// written.
BOOL WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view file);

// Where a settings file named without a folder lives: on this platform
// $XDG_CONFIG_HOME/quillmark/NAME, or ~/.config/quillmark/NAME when
// XDG_CONFIG_HOME is unset or empty. A name with a folder is used as given.
std::string ProfilePath(std::string_view file);
