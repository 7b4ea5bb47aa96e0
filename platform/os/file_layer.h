// The system calls that reading, writing and naming the build's files go
// through: TextInput, TextChunk, TextOutput, TempFile, ResolveName and the
// build's checks of its outputs. The system's calls are used unless a
// program gives another layer, such as MemoryFiles, which keeps every file
// in memory so that a build touches no disk.
//
// Each call has the system call's meaning: -1 and errno on a failure, the
// descriptors are the layer's own.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>
#include <vector>

class FileLayer {
 public:
  virtual ~FileLayer() = default;

  virtual int Open(const char* path, int flags, mode_t mode) = 0;
  virtual int Close(int fd) = 0;
  virtual int Stat(const char* path, struct stat* info) = 0;
  virtual int Lstat(const char* path, struct stat* info) = 0;
  virtual int Fstat(int fd, struct stat* info) = 0;
  virtual int Access(const char* path, int mode) = 0;
  virtual ssize_t ReadAt(int fd, void* bytes, size_t count, off_t offset) = 0;
  virtual ssize_t Write(int fd, const void* bytes, size_t count) = 0;
  virtual int Fchmod(int fd, mode_t mode) = 0;
  virtual int Fsync(int fd) = 0;
  virtual int Flock(int fd, int operation) = 0;
  virtual int Rename(const char* from, const char* to) = 0;
  virtual int Unlink(const char* path) = 0;
  // The entries of a folder but "." and ".."; false, with errno set, when
  // it cannot be read.
  virtual bool ListFolder(const char* path, std::vector<std::string>& names) = 0;
};

// The layer in use.
FileLayer& Files();
// Puts `layer` in use (null: the system's again). Change it only while no
// file is open.
void UseFileLayer(FileLayer* layer);
// Whether the system's layer is in use: only its files are real paths.
bool UsingSystemFiles();
