// What the fuzz targets share: a folder of their own, the cutting of the
// input into parts, whole-file reads and writes, and the check of a promise.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

inline void WriteBytes(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

// A broken promise aborts, which libFuzzer reports as a crash.
inline void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}
