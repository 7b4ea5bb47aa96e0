#include "platform/os/temp_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/os/file_layer.h"

namespace {

// The paths of this process's temporary files, for a signal handler: it
// may only read them and unlink.
constexpr int kSlots = 64;
std::atomic<char*> g_slots[kSlots];

int Register(const std::string& path) {
  char* copy = ::strdup(path.c_str());
  if (copy == nullptr) return -1;
  for (int i = 0; i < kSlots; ++i) {
    char* expected = nullptr;
    if (g_slots[i].compare_exchange_strong(expected, copy)) return i;
  }
  std::free(copy);
  return -1;
}

void Unregister(int slot) {
  if (slot >= 0) std::free(g_slots[slot].exchange(nullptr));
}

void RemoveAndReraise(int signal) {
  for (std::atomic<char*>& slot : g_slots) {
    if (char* path = slot.load()) ::unlink(path);
  }
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

// The folder of `path`, as a view of it where it has one.
std::string_view ParentFolder(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string_view BaseName(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The part of the final name that a temporary file's name carries: all of
// it, or as much as leaves room for ".", ".PID.COUNT.tmp" in a name of at
// most 255 bytes, so that an output whose name is near that limit can still
// be written.
std::string_view TempBase(std::string_view final_path) {
  constexpr size_t kRoom = 255 - 1 - (1 + 10 + 1 + 10 + 4);
  return BaseName(final_path).substr(0, kRoom);
}

// The writer's pid in a temporary file's name for `base`
// (".BASE.PID.COUNT.tmp"), 0 when the name is not of that form.
pid_t WriterOf(std::string_view entry, std::string_view base) {
  if (entry.size() < base.size() + 2 || entry[0] != '.' || entry.substr(1, base.size()) != base ||
      entry[base.size() + 1] != '.') {
    return 0;
  }
  std::string_view rest = entry.substr(base.size() + 2);
  if (!rest.ends_with(".tmp")) return 0;
  std::string_view middle = rest.substr(0, rest.size() - 4);
  size_t dot = middle.find('.');
  if (dot == 0 || dot == std::string_view::npos) return 0;
  long long pid = 0;
  for (size_t i = 0; i < middle.size(); ++i) {
    char c = middle[i];
    if (i == dot) continue;
    if (c < '0' || c > '9') return 0;
    if (i < dot) pid = pid * 10 + (c - '0');
    if (pid > 1LL << 31) return 0;
  }
  return static_cast<pid_t>(pid);
}

bool Runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

TempFile::~TempFile() { Remove(); }

bool TempFile::Create(const std::string& final_path, mode_t mode) {
  Remove();
  static std::atomic<unsigned> count{0};
  // Made in place: the folder, ".BASE.PID.", then a count for each try.
  std::string path(ParentFolder(final_path));
  path += "/.";
  path += TempBase(final_path);
  path += '.';
  path += std::to_string(::getpid());
  path += '.';
  const size_t stem = path.size();
  for (int attempt = 0; attempt < 100; ++attempt) {
    path.resize(stem);
    path += std::to_string(count++);
    path += ".tmp";
    int fd = Files().Open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    // No one else can hold the lock of a file just made.
    Files().Flock(fd, LOCK_EX | LOCK_NB);
    fd_ = fd;
    path_ = std::move(path);
    final_path_ = final_path;
    // Only real files are removed by the signal handler.
    if (UsingSystemFiles()) slot_ = Register(path_);
    return true;
  }
  errno = EEXIST;
  return false;
}

bool TempFile::Commit() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  if (Files().Rename(path_.c_str(), final_path_.c_str()) != 0) {
    int error = errno;
    Remove();
    errno = error;
    return false;
  }
  Forget();
  return true;
}

void TempFile::Remove() {
  if (fd_ < 0) return;
  Files().Unlink(path_.c_str());
  Forget();
}

void TempFile::Forget() {
  Unregister(slot_);
  slot_ = -1;
  Files().Close(fd_);  // drops the lock
  fd_ = -1;
  path_.clear();
}

void RemoveDeadTempFiles(const std::string& final_path) { RemoveDeadTempFiles(std::span(&final_path, 1)); }

void RemoveDeadTempFiles(std::span<const std::string> final_paths) {
  int saved = errno;
  std::vector<std::string> names;
  for (size_t first = 0; first < final_paths.size(); ++first) {
    // Each folder once: at the first of its paths.
    std::string_view folder = ParentFolder(final_paths[first]);
    auto in_folder = [&](size_t i) { return ParentFolder(final_paths[i]) == folder; };
    bool seen = false;
    for (size_t i = 0; i < first && !seen; ++i) seen = in_folder(i);
    if (seen || !Files().ListFolder(std::string(folder).c_str(), names)) continue;
    for (const std::string& name : names) {
      pid_t pid = 0;
      for (size_t i = first; i < final_paths.size() && pid == 0; ++i) {
        if (in_folder(i)) pid = WriterOf(name, TempBase(final_paths[i]));
      }
      if (pid <= 0 || pid == ::getpid() || Runs(pid)) continue;
      std::string path(folder);
      path += '/';
      path += name;
      int fd = Files().Open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC, 0);
      if (fd < 0) continue;
      // A lock still held means a writer whose pid we cannot see.
      if (Files().Flock(fd, LOCK_EX | LOCK_NB) == 0) Files().Unlink(path.c_str());
      Files().Close(fd);
    }
  }
  errno = saved;
}

void RemoveTempFilesOnSignals() {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    struct sigaction action {};
    action.sa_handler = RemoveAndReraise;
    sigemptyset(&action.sa_mask);
    ::sigaction(signal, &action, nullptr);
  }
}
