#include "platform/os/profile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/os/file_layer.h"
#include "platform/os/files.h"
#include "platform/os/temp_file.h"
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

// A line ends at LF, CR LF or a lone CR (the line end of old editors).
Line LineAt(std::string_view content, size_t begin) {
  Line line;
  line.begin = begin;
  size_t stop = content.find_first_of("\r\n", begin);
  if (stop == std::string_view::npos) {
    line.end = line.text_end = content.size();
    return line;
  }
  line.text_end = stop;
  if (content[stop] == '\r' && stop + 1 == content.size()) {
    // A CR that ends the file is taken for the start of a CR LF cut short,
    // as it becomes one when a line is added behind it.
    line.end = content.size();
    return line;
  }
  bool crlf = content[stop] == '\r' && content[stop + 1] == '\n';
  line.end = stop + (crlf ? 2 : 1);
  line.newline = true;
  return line;
}

// Where the first line begins: after a UTF-8 byte order mark, which an
// editor may have put at the start.
size_t FirstLine(std::string_view content) {
  return content.starts_with("\xEF\xBB\xBF") ? 3 : 0;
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
  size_t pos = FirstLine(content);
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
  Line first = LineAt(content, FirstLine(content));
  if (!first.newline) return "\n";
  if (first.end - first.text_end == 2) return "\r\n";
  return content[first.text_end] == '\r' ? "\r" : "\n";
}

bool EndsWithBlankLine(std::string_view content) {
  if (content.ends_with("\r\n")) {
    content.remove_suffix(2);
  } else if (content.ends_with("\n") || content.ends_with("\r")) {
    content.remove_suffix(1);
  } else {
    return false;
  }
  return content.empty() || content.back() == '\n' || content.back() == '\r';
}

// A new section goes at the end of the file, after a blank line that keeps
// it apart from the one before.
// What ends the file's last line when a line is added behind it: nothing
// when it has its line end, LF after a CR that ends the file (the CR LF
// cut short), else the file's line end.
std::string_view LastLineEnd(std::string_view content, std::string_view end) {
  if (content.empty() || content.back() == '\n') return "";
  // In a file whose lines end in CR alone, a CR ends the last line.
  if (content.back() == '\r') return end == "\r" ? "" : "\n";
  return end;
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
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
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
      int error = errno;
      ::close(fd);
      errno = error;
      return ReadResult::Failed;
    }
    if (got == 0) break;
    file.content.append(chunk, static_cast<size_t>(got));
  }
  ::close(fd);
  return ReadResult::Read;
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
// written to a temporary file beside it (see TempFile), synced, and renamed
// over it. Until the rename readers see the old file complete; after it the
// new one. When anything fails the new file is removed and the old one stays
// as it was. Returns 0 or the errno of the failure.
int ReplaceFile(const std::string& path, std::string_view content, const ProfileFile& old) {
  // Those of writers that died on the way, such as by kill -9.
  RemoveDeadTempFiles(path);
  TempFile temp;
  if (!temp.Create(path, old.exists ? old.mode : 0666)) return errno;
  // O_CREAT's mode is cut by the umask; an existing file keeps its own.
  if ((old.exists && Files().Fchmod(temp.fd(), old.mode) != 0) || !WriteFully(temp.fd(), content) ||
      Files().Fsync(temp.fd()) != 0) {
    return errno != 0 ? errno : EIO;
  }
  if (!temp.Commit()) return errno;
  SyncFolder(ParentFolder(path));
  return 0;
}

// Makes the folder of `path`; 0 or the errno of the failure.
int CreateFolderOf(const std::string& path) {
  std::error_code error;
  std::string folder = ParentFolder(path);
  std::filesystem::create_directories(folder, error);
  if (error) return error.value();
  // A file or a dangling link in the folder's place.
  if (!std::filesystem::is_directory(folder, error)) return error ? error.value() : ENOTDIR;
  return 0;
}

// ---------------------------------------------------------------------------
// Locks

// The locks this process holds, by folder, and how deeply each is nested.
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

}  // namespace

// ---------------------------------------------------------------------------
// The calls

ProfileLock::ProfileLock(std::string_view file) : lock_path_(ParentFolder(ProfilePath(file))) {
  LockMutex().lock();
  auto found = HeldLocks().find(lock_path_);
  if (found != HeldLocks().end()) {
    ++found->second.depth;
    held_ = true;
    return;
  }
  CreateFolderOf(ProfilePath(file));
  int fd = ::open(lock_path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  while (::flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) {
      ::close(fd);
      return;
    }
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
  bool read = UsableNames(section, key) &&
              ReadProfile(ProfilePath(file), profile) == ReadResult::Read;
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
  ProfileSetting setting{section, key, value};
  return WritePrivateProfileStrings({&setting, 1}, file) == 0 ? TRUE : FALSE;
}

int WritePrivateProfileStrings(std::span<const ProfileSetting> settings, std::string_view file) {
  for (const ProfileSetting& setting : settings) {
    if (!UsableNames(Trim(setting.section), Trim(setting.key))) return EINVAL;
  }
  ProfileLock lock(file);
  std::string path = FileBehindLinks(ProfilePath(file));
  ProfileFile profile;
  // A file that exists but cannot be read is not replaced: its other lines
  // would be lost.
  if (ReadProfile(path, profile) == ReadResult::Failed) return errno;
  for (const ProfileSetting& setting : settings) {
    // A value is one line: a line break would add lines of its own.
    std::string_view value = setting.value.substr(0, setting.value.find_first_of("\r\n"));
    SetValue(profile.content, Trim(setting.section), Trim(setting.key), value);
  }
  if (int error = CreateFolderOf(path)) return error;
  return ReplaceFile(path, profile.content, profile);
}
