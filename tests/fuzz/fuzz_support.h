// What the fuzz targets share: a folder of their own, the cutting of the
// input into parts, whole-file reads and writes, and the check of a promise.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

// A folder made once per process, in memory-backed /dev/shm where there is
// one (a settings write syncs the file and its folder, which costs a disk's
// time elsewhere), and removed at exit.
class WorkFolder {
 public:
  WorkFolder() {
    std::error_code ignored;
    path_ = std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm/quillmark-fuzz-XXXXXX"
                                                             : "/tmp/quillmark-fuzz-XXXXXX";
    if (::mkdtemp(path_.data()) == nullptr) std::abort();
  }
  ~WorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A work folder for the settings alone, for a target whose build files are
// kept in memory.
class SettingsFolder {
 public:
  SettingsFolder() { ::setenv("XDG_CONFIG_HOME", (folder_.path() + "/config").c_str(), 1); }

 private:
  WorkFolder folder_;
};

// The target's work folder, which also holds the settings. A run goes into
// it and comes back, since libFuzzer reads its corpus by relative names.
class BuildFolder {
 public:
  BuildFolder() { ::setenv("XDG_CONFIG_HOME", (folder_.path() + "/config").c_str(), 1); }
  void Enter() {
    back_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (back_ < 0 || ::chdir(folder_.path().c_str()) != 0) std::abort();
  }
  void Leave() {
    if (::fchdir(back_) != 0) std::abort();
    ::close(back_);
  }

 private:
  WorkFolder folder_;
  int back_ = -1;
};

// The next part of the input, up to a \x01 byte, which is taken off with it.
inline std::string_view Part(std::string_view& input) {
  size_t cut = std::min(input.find('\x01'), input.size());
  std::string_view part = input.substr(0, cut);
  input.remove_prefix(std::min(cut + 1, input.size()));
  return part;
}

// Whole-file writes and reads with the system's calls, without a stream's
// buffer: a target makes several of each for every input.
inline void WriteBytes(const std::string& name, std::string_view bytes) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return;
  while (!bytes.empty()) {
    ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put <= 0) break;
    bytes.remove_prefix(static_cast<size_t>(put));
  }
  ::close(fd);
}

// Reads the file into `bytes`, which keeps its room from call to call;
// empty when the file cannot be read.
inline void ReadBytesInto(const std::string& name, std::string& bytes) {
  bytes.clear();
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat info;
  size_t have = 0;
  bytes.resize(::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<size_t>(info.st_size) + 1 : 4096);
  for (ssize_t got; (got = ::read(fd, bytes.data() + have, bytes.size() - have)) > 0;) {
    have += static_cast<size_t>(got);
    if (have == bytes.size()) bytes.resize(2 * have);
  }
  bytes.resize(have);
  ::close(fd);
}

inline std::string ReadBytes(const std::string& name) {
  std::string bytes;
  ReadBytesInto(name, bytes);
  return bytes;
}

// A broken promise aborts, which libFuzzer reports as a crash.
inline void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}
