// File access with the original platform's semantics, on every platform,
// because the generated files are read by its tools:
// - names: '\\' separates folders as '/' does, and each part of a name is
//   matched against the disk without regard to case;
// - reading text (TextChunk): a UTF-8 byte order mark at the start is
//   skipped, every carriage return is dropped, a Ctrl-Z byte ends the input;
// - writing text (TextOutput): every "\n" becomes CR LF.
#pragma once

#include <sys/types.h>

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

// The name as it is found on disk: separators turned into '/', each part
// spelled as the existing entry that matches it without regard to case.
// Parts that match nothing keep their spelling.
std::string ResolveName(std::string_view name);

// What identifies a file however its name is spelled.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// A regular file's identity and the facts that tell whether it changed.
struct FileStamp {
  FileIdentity identity;
  off_t size = 0;
  long long modified_ns = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Looks up a resolved name. False when it names nothing readable as a file
// (missing, a folder, a device that is not a regular file is accepted).
bool StampFile(const std::string& resolved, FileStamp& stamp);

// Whether a resolved name is a regular file (not a folder, named pipe or
// device), found without opening it: opening a named pipe to read it waits
// for a writer, and a device may never end.
bool IsRegularFile(const std::string& resolved);

// Reads up to `count` bytes at `offset` of `fd`, as pread does. Tests put a
// read that fails in its place with UseReadAt (null restores pread).
using ReadAtCall = ssize_t (*)(int fd, void* bytes, size_t count, off_t offset);
ssize_t ReadAt(int fd, void* bytes, size_t count, off_t offset);
void UseReadAt(ReadAtCall call);

// Writes all of `bytes` to `fd`, again after an interruption. False when a
// write failed or wrote nothing (a full disk).
bool WriteFully(int fd, std::string_view bytes);
