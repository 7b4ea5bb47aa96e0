// The private-profile calls: settings kept in an INI text file.
#pragma once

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

// Where a settings file named without a folder lives: on this platform
// $XDG_CONFIG_HOME/quillmark/NAME, or ~/.config/quillmark/NAME when
// XDG_CONFIG_HOME is unset or empty. A name with a folder is used as given.
std::string ProfilePath(std::string_view file);

// How a ProfileLock is taken.
enum class ProfileLockMode {
  // Exclusive, for a writer: creates the folder and the lock file when they
  // are missing and waits as long as another process holds the lock.
  Write,
  // Shared, for a reader: creates nothing and waits at most a few seconds,
  // so that a stuck writer cannot stall every reader for good.
  Read,
};

// An advisory lock (flock) on the lock file beside the settings file `file`
// ("NAME.lock"), held for the object's lifetime. Several calls made under one
// Write lock reach other processes as one change: their writes wait for it,
// and so do their reads. The profile calls take the lock themselves, so a
// single call is safe without one. A lock taken while this process already
// holds one on the same file (in any mode) only nests inside it; threads of
// this process take turns. When the lock file cannot be opened, the lock is
// not held and the calls go on without it.
class ProfileLock {
 public:
  explicit ProfileLock(std::string_view file, ProfileLockMode mode = ProfileLockMode::Write);
  ~ProfileLock();
  ProfileLock(const ProfileLock&) = delete;
  ProfileLock& operator=(const ProfileLock&) = delete;

  // Whether the lock (or an outer one of this process) is held.
  bool held() const { return held_; }

 private:
  std::string lock_path_;
  bool held_ = false;
};
