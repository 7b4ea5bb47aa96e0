// The private-profile calls: settings kept in an INI text file.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/win_types.h"

// The settings file's name, without a folder: "QuilMk31.ini". ProfilePath
// decides where a file named this way lives.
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

// One setting for WritePrivateProfileStrings.
struct ProfileSetting {
  std::string_view section;
  std::string_view key;
  std::string_view value;
};

// Sets every one of `settings` as WritePrivateProfileString does, in one
// replacement of the file: readers see all of them or none. Returns 0, or
// the errno of what failed; the file is then as it was.
int WritePrivateProfileStrings(std::span<const ProfileSetting> settings, std::string_view file);

// Where a settings file named without a folder lives: on this platform
// $XDG_CONFIG_HOME/quillmark/NAME, or ~/.config/quillmark/NAME when
// XDG_CONFIG_HOME is unset or empty. A name with a folder is used as given.
std::string ProfilePath(std::string_view file);

// The writers' lock of the settings file `file`: an advisory lock (flock)
// on the folder that holds it, created when missing, held for the object's
// lifetime; writers of other processes wait for it. No file is made for it.
// Readers take no lock: the file is only ever replaced whole. A lock taken
// while this process already holds it only nests inside it; threads of this
// process take turns. When the folder cannot be opened, the lock is not
// held and the writes go on without it.
class ProfileLock {
 public:
  explicit ProfileLock(std::string_view file);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  // Whether the lock (or an outer one of this process) is held.
  bool held() const { return held_; }

 private:
  std::string lock_path_;
  bool held_ = false;
};
