#include "platform/os/profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

#include "platform/os/files.h"
#include "platform/os/utf8_cut.h"

// The settings file is our own INI text, read and written here without the
// help of any library:
//
//   [Section]        opens a section; text after the ']' is ignored
//   Key=Value        one setting; blanks around the key and the value are not
//                    part of them
//   ; comment        kept as it is
//
// Any other line (blank, without '=', binary junk) is kept as it is and means
// nothing. Lines end in LF or CR LF; both may occur in one file, and the last
// line may lack its end. Names match without regard to ASCII case. Only the
// first section of a name counts, and in it only the first line of a key:
// reading and writing look in the same place, so what was written is read.
// Values are taken as they stand; quotes are not removed, because an editor
// command line may begin and end with a quoted word.

const char IniName[13] = "QuilMk31.ini";

namespace {

constexpr std::string_view kBlanks = " \t";

// How long a reader waits for a writer, in steps of one millisecond.
constexpr int kReadLockAttempts = 5000;

// ---------------------------------------------------------------------------
// Where the file lives

// The user's home folder: $HOME, else the password database's entry.
std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home != nullptr && *home != '\0') return home;
  if (const passwd* entry = ::getpwuid(::getuid())) {
    if (entry->pw_dir != nullptr) return entry->pw_dir;
  }
  return ".";
}

// The folder for per-user settings. A relative XDG_CONFIG_HOME is ignored,
// as the XDG base directory rules ask. (On Windows this would be the Windows
// directory.)
std::string ConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  return HomeFolder() + "/.config";
}

std::string ParentFolder(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ---------------------------------------------------------------------------
// Lines

std::string_view Trim(std::string_view text) {
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 'a' - 'A';
    if (y >= 'a' && y <= 'z') y -= 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

// One line of the file, as offsets into its content.
struct Line {
  size_t begin = 0;     // first byte
  size_t text_end = 0;  // end of the text: before the LF or CR LF
  size_t end = 0;       // after the line end
  bool newline = false;  // the line ends with one
  bool has_end() const { return newline; }
};

Line LineAt(std::string_view content, size_t begin) {
  Line line;
  line.begin = begin;
  size_t newline = content.find('\n', begin);
  if (newline == std::string_view::npos) {
    // A CR that ends the file is taken for the start of a CR LF cut short,
    // as it becomes one when a line is added behind it.
    line.end = content.size();
    line.text_end = line.end > begin && content.back() == '\r' ? line.end - 1 : line.end;
    return line;
  }
  line.end = newline + 1;
  line.newline = true;
  line.text_end = (newline > begin && content[newline - 1] == '\r') ? newline - 1 : newline;
  return line;
}

enum class LineKind { Section, Key, Other };

// What a line means. For a key, the value is [value_begin, value_end) of
// the content.
struct Meaning {
  LineKind kind = LineKind::Other;
  std::string_view name;
  size_t value_begin = 0;
  size_t value_end = 0;
};

Meaning MeaningOf(std::string_view content, const Line& line) {
  Meaning meaning;
  std::string_view text = content.substr(line.begin, line.text_end - line.begin);
  size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos || text[first] == ';') return meaning;
  if (text[first] == '[') {
    size_t close = text.find(']', first);
    if (close == std::string_view::npos) return meaning;  // not a heading
    meaning.kind = LineKind::Section;
    meaning.name = Trim(text.substr(first + 1, close - first - 1));
    return meaning;
  }
  size_t equals = text.find('=');
  if (equals == std::string_view::npos) return meaning;
  meaning.kind = LineKind::Key;
  meaning.name = Trim(text.substr(0, equals));
  std::string_view value = Trim(text.substr(equals + 1));
  meaning.value_begin = value.empty() ? line.text_end : line.begin + (value.data() - text.data());
  meaning.value_end = meaning.value_begin + value.size();
  return meaning;
}

// Where a key of a section is, or where it would go.
struct Place {
  bool section_found = false;
  bool key_found = false;
  size_t value_begin = 0;  // the key's value, when found
  size_t value_end = 0;
  size_t line_text_end = 0;  // end of the key's line text, when found
  size_t insert_at = 0;      // after the section's heading or its last key line
  bool insert_needs_end = false;  // that line is the last and has no line end
};

Place Find(std::string_view content, std::string_view section, std::string_view key) {
  Place place;
  size_t pos = 0;
  while (pos < content.size()) {
    Line line = LineAt(content, pos);
    pos = line.end;
    Meaning meaning = MeaningOf(content, line);
    if (meaning.kind == LineKind::Section) {
      if (place.section_found) break;  // the first section of the name has ended
      if (!SameName(meaning.name, section)) continue;
      place.section_found = true;
    } else if (meaning.kind == LineKind::Key && place.section_found) {
      if (SameName(meaning.name, key)) {
        place.key_found = true;
        place.value_begin = meaning.value_begin;
        place.value_end = meaning.value_end;
        place.line_text_end = line.text_end;
        return place;
      }
    } else {
      continue;
    }
    // The section's heading or one of its keys: a new key goes after it.
    place.insert_at = line.end;
    place.insert_needs_end = !line.has_end();
  }
  return place;
}

// The line end of new lines: that of the file's first line. A file without
// one gets LF, the line end of this platform's text files (Windows would
// want CR LF).
std::string_view LineEndOf(std::string_view content) {
  size_t newline = content.find('\n');
  if (newline != std::string_view::npos && newline > 0 && content[newline - 1] == '\r') {
    return "\r\n";
  }
  return "\n";
}

bool EndsWithBlankLine(std::string_view content) {
  if (content.empty() || content.back() != '\n') return false;
  content.remove_suffix(1);
  if (!content.empty() && content.back() == '\r') content.remove_suffix(1);
  return content.empty() || content.back() == '\n';
}

// A new section goes at the end of the file, after a blank line that keeps
// it apart from the one before.
// What ends the file's last line when a line is added behind it: nothing
// when it has its line end, LF after a CR that ends the file (the CR LF
// cut short), else the file's line end.
std::string_view LastLineEnd(std::string_view content, std::string_view end) {
  if (content.empty() || content.back() == '\n') return "";
  return content.back() == '\r' ? "\n" : end;
}

void AppendSection(std::string& content, std::string_view section, std::string_view key,
                   std::string_view value) {
  std::string_view end = LineEndOf(content);
  if (!content.empty()) {
    content += LastLineEnd(content, end);
    if (!EndsWithBlankLine(content)) content += end;
  }
  content.append("[").append(section).append("]").append(end);
  content.append(key).append("=").append(value).append(end);
}

void SetValue(std::string& content, std::string_view section, std::string_view key,
              std::string_view value) {
  Place place = Find(content, section, key);
  if (place.key_found) {
    // The key keeps its spelling and the blanks around its '='; the old
    // value and the blanks after it go.
    content.replace(place.value_begin, place.line_text_end - place.value_begin, value);
  } else if (place.section_found) {
    std::string_view end = LineEndOf(content);
    std::string line;
    // Only the file's last line lacks its end.
    if (place.insert_needs_end) line += LastLineEnd(content, end);
    line.append(key).append("=").append(value).append(end);
    content.insert(place.insert_at, line);
  } else {
    AppendSection(content, section, key, value);
  }
}

// Names that a written line would not give back when read: empty ones,
// ones with a line break, a section with ']', a key with '=' or one that
// would read as a comment or a heading.
bool UsableNames(std::string_view section, std::string_view key) {
  if (section.empty() || key.empty()) return false;
  if (section.find_first_of("]\r\n") != std::string_view::npos) return false;
  if (key.find_first_of("=\r\n") != std::string_view::npos) return false;
  return key[0] != ';' && key[0] != '[';
}

// ---------------------------------------------------------------------------
// The file on disk

struct ProfileFile {
  bool exists = false;
  mode_t mode = 0;
  std::string content;
};

enum class ReadResult { Read, Missing, Failed };

// Only a regular file is read; O_NONBLOCK keeps a FIFO in its place from
// blocking the open.
ReadResult ReadProfile(const std::string& path, ProfileFile& file) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    return (errno == ENOENT || errno == ENOTDIR) ? ReadResult::Missing : ReadResult::Failed;
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return ReadResult::Failed;
  }
  file.exists = true;
  file.mode = info.st_mode & 07777;
  file.content.clear();
  file.content.reserve(static_cast<size_t>(info.st_size));
  char chunk[1 << 16];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return ReadResult::Failed;
    }
    if (got == 0) break;
    file.content.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  return ReadResult::Read;
}

// A file of its own beside `path`, not yet existing: dot, the name, this
// process's id and a count. O_EXCL makes sure no one else's is taken.
int CreateTempFile(const std::string& path, mode_t mode, std::string& temp) {
  static unsigned count = 0;
  std::string stem = ParentFolder(path) + "/." + BaseName(path) + "." + std::to_string(::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp = stem + "." + std::to_string(count++) + ".tmp";
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Makes the folder's entries (the rename) durable; a failure only costs
// durability, not the file's content.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A settings file that is a symbolic link is written through the link, so
// that the link stays.
std::string FileBehindLinks(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
  char* real = ::realpath(path.c_str(), nullptr);
  if (real == nullptr) return path;
  std::string target = real;
  std::free(real);
  return target;
}

// Replaces the file at `path` by `content` in one step: the new content is
// written to a file beside it, synced, and renamed over it. Until the rename
// readers see the old file complete; after it the new one. When anything
// fails the new file is removed and the old one stays as it was.
bool ReplaceFile(const std::string& path, std::string_view content, const ProfileFile& old) {
  std::string temp;
  int fd = CreateTempFile(path, old.exists ? old.mode : 0666, temp);
  if (fd < 0) return false;
  // O_CREAT's mode is cut by the umask; an existing file keeps its own.
  bool written = (!old.exists || ::fchmod(fd, old.mode) == 0) && WriteFully(fd, content) &&
                 ::fsync(fd) == 0;
  written = (::close(fd) == 0) && written;
  if (!written || ::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  SyncFolder(ParentFolder(path));
  return true;
}

void CreateFolderOf(const std::string& path) {
  std::error_code ignored;  // a failure shows when the file is created
  std::filesystem::create_directories(ParentFolder(path), ignored);
}

// ---------------------------------------------------------------------------
// Locks

// The locks this process holds, by lock file, and how deeply each is nested.
// The mutex is held by every ProfileLock for its lifetime: threads take
// turns, and the one that holds it may nest.
struct HeldLock {
  int fd = -1;
  int depth = 0;
};

std::recursive_mutex& LockMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::map<std::string, HeldLock>& HeldLocks() {
  static std::map<std::string, HeldLock> locks;
  return locks;
}

int OpenLockFile(const std::string& lock_path, ProfileLockMode mode) {
  if (mode == ProfileLockMode::Read) return ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
  CreateFolderOf(lock_path);
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fd = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);  // someone else's file
  return fd;
}

bool TakeFlock(int fd, ProfileLockMode mode) {
  if (mode == ProfileLockMode::Write) {
    while (::flock(fd, LOCK_EX) != 0) {
      if (errno != EINTR) return false;
    }
    return true;
  }
  for (int attempt = 0; attempt < kReadLockAttempts; ++attempt) {
    if (::flock(fd, LOCK_SH | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The calls

ProfileLock::ProfileLock(std::string_view file, ProfileLockMode mode)
    : lock_path_(ProfilePath(file) + ".lock") {
  LockMutex().lock();
  auto found = HeldLocks().find(lock_path_);
  if (found != HeldLocks().end()) {
    ++found->second.depth;
    held_ = true;
    return;
  }
  int fd = OpenLockFile(lock_path_, mode);
  if (fd < 0) return;
  if (!TakeFlock(fd, mode)) {
    ::close(fd);
    return;
  }
  HeldLocks()[lock_path_] = HeldLock{fd, 1};
  held_ = true;
}

ProfileLock::~ProfileLock() {
  if (held_) {
    auto found = HeldLocks().find(lock_path_);
    if (--found->second.depth == 0) {
      ::close(found->second.fd);  // closing the only descriptor drops the flock
      HeldLocks().erase(found);
    }
  }
  LockMutex().unlock();
}

std::string ProfilePath(std::string_view file) {
  if (file.find('/') != std::string_view::npos) return std::string(file);
  return ConfigFolder() + "/quillmark/" + std::string(file);
}

int GetPrivateProfileString(std::string_view section, std::string_view key,
                            std::string_view default_value, char* buffer, int capacity,
                            std::string_view file) {
  if (buffer == nullptr || capacity <= 0) return 0;
  section = Trim(section);
  key = Trim(key);
  ProfileFile profile;
  bool read = false;
  {
    ProfileLock lock(file, ProfileLockMode::Read);
    read = UsableNames(section, key) &&
           ReadProfile(ProfilePath(file), profile) == ReadResult::Read;
  }
  std::string_view value = default_value;
  if (read) {
    Place place = Find(profile.content, section, key);
    if (place.key_found) {
      value = std::string_view(profile.content)
                  .substr(place.value_begin, place.value_end - place.value_begin);
    }
  }
  size_t count = Utf8PrefixBytes(value, static_cast<size_t>(capacity - 1));
  if (count > 0) std::memcpy(buffer, value.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

BOOL WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view file) {
  section = Trim(section);
  key = Trim(key);
  if (!UsableNames(section, key)) return FALSE;
  // A value is one line: a line break would add lines of its own.
  value = value.substr(0, value.find_first_of("\r\n"));

  ProfileLock lock(file);
  std::string path = FileBehindLinks(ProfilePath(file));
  ProfileFile profile;
  // A file that exists but cannot be read is not replaced: its other lines
  // would be lost.
  if (ReadProfile(path, profile) == ReadResult::Failed) return FALSE;
  SetValue(profile.content, section, key, value);
  CreateFolderOf(path);
  return ReplaceFile(path, profile.content, profile) ? TRUE : FALSE;
}
