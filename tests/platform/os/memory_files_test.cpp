// The files kept in memory against the system's: the same calls, run in a
// fresh folder on disk and in a MemoryFiles, give the same results, errors
// and bytes.
#include "platform/os/memory_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace {

// One call and what it gave: a result and errno when it failed.
struct Outcome {
  long result;
  int error;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Runs the calls of a script on `files`, each name under `root`; gives the
// outcome of each call, the bytes read back and the names listed.
class Script {
 public:
  Script(FileLayer& files, std::string root) : files_(files), root_(std::move(root)) {}

  std::string Path(const std::string& name) const { return root_ + name; }

  Outcome Note(long result) {
    Outcome outcome{result < 0 ? -1 : result, result < 0 ? errno : 0};
    log.push_back(outcome);
    return outcome;
  }
  int Open(const std::string& name, int flags) {
    int fd = files_.Open(Path(name).c_str(), flags | O_CLOEXEC, 0644);
    Note(fd < 0 ? -1 : 0);
    return fd;
  }
  void Write(int fd, const std::string& bytes) { Note(files_.Write(fd, bytes.data(), bytes.size())); }
  void Close(int fd) { Note(files_.Close(fd)); }
  void Put(const std::string& name, const std::string& bytes, int flags) {
    int fd = Open(name, O_WRONLY | O_CREAT | flags);
    if (fd < 0) return;
    Write(fd, bytes);
    Close(fd);
  }
  std::string Get(const std::string& name) {
    int fd = Open(name, O_RDONLY);
    if (fd < 0) return "(none)";
    std::string bytes(64, '\0');
    ssize_t got = files_.ReadAt(fd, bytes.data(), bytes.size(), 0);
    Note(got);
    Close(fd);
    bytes.resize(got < 0 ? 0 : static_cast<size_t>(got));
    return bytes;
  }
  void StatSize(const std::string& name) {
    struct stat info;
    long result = files_.Stat(Path(name).c_str(), &info);
    // A folder's size is the file system's own matter.
    Note(result != 0 ? -1 : S_ISDIR(info.st_mode) ? 1000 : static_cast<long>(info.st_size));
  }
  void Rename(const std::string& from, const std::string& to) {
    Note(files_.Rename(Path(from).c_str(), Path(to).c_str()));
  }
  void Unlink(const std::string& name) { Note(files_.Unlink(Path(name).c_str())); }
  std::vector<std::string> List(const std::string& name) {
    std::vector<std::string> names;
    Note(files_.ListFolder(Path(name).c_str(), names) ? 0 : -1);
    std::sort(names.begin(), names.end());
    return names;
  }

  std::vector<Outcome> log;

 private:
  FileLayer& files_;
  std::string root_;
};

// The calls, the same whatever the layer.
std::vector<std::string> RunCalls(Script& script, FileLayer& files, bool (*make_folder)(FileLayer&, const std::string&)) {
  std::vector<std::string> seen;
  script.Put("a.txt", "first", O_TRUNC);
  script.Put("a.txt", "+more", O_APPEND);
  seen.push_back(script.Get("a.txt"));
  script.Put("a.txt", "new", O_TRUNC);
  seen.push_back(script.Get("a.txt"));
  script.Open("a.txt", O_RDWR | O_CREAT | O_EXCL);   // EEXIST
  script.Open("missing", O_RDONLY);                   // ENOENT
  script.Open("no/such/folder", O_WRONLY | O_CREAT);  // ENOENT
  script.Open("a.txt/inside", O_WRONLY | O_CREAT);    // ENOTDIR
  script.Open("a.txt/", O_RDONLY);                    // ENOTDIR
  script.Note(make_folder(files, script.Path("sub")) ? 0 : -1);
  script.Open("sub", O_WRONLY);                       // EISDIR
  script.Open("a.txt", O_RDONLY | O_DIRECTORY);       // ENOTDIR
  script.Put("sub/b.txt", "in sub", O_TRUNC);
  seen.push_back(script.Get("sub/../sub/./b.txt"));
  script.StatSize("sub//b.txt");
  script.StatSize("sub");
  script.StatSize("gone");
  script.Rename("sub/b.txt", "a.txt");                // over an existing file
  seen.push_back(script.Get("a.txt"));
  script.StatSize("sub/b.txt");
  script.Rename("gone", "other");                     // ENOENT
  script.Rename("a.txt", "sub");                      // EISDIR
  script.Rename("a.txt", "no/such");                  // ENOENT
  script.Unlink("sub");                               // EISDIR
  script.Unlink("gone");                              // ENOENT
  script.Put("sub/c.txt", "c", O_TRUNC);
  for (const std::string& name : script.List("sub")) seen.push_back("sub has " + name);
  for (const std::string& name : script.List(".")) seen.push_back("root has " + name);
  script.List("a.txt");                               // ENOTDIR
  // A file read while it is renamed and unlinked is still read.
  int fd = script.Open("sub/c.txt", O_RDONLY);
  script.Unlink("sub/c.txt");
  char byte = 0;
  script.Note(files.ReadAt(fd, &byte, 1, 0));
  seen.push_back(std::string(1, byte));
  script.Note(files.Flock(fd, LOCK_EX | LOCK_NB));
  script.Close(fd);
  script.Close(fd);                                   // EBADF
  return seen;
}

bool MakeSystemFolder(FileLayer&, const std::string& path) { return ::mkdir(path.c_str(), 0777) == 0; }
bool MakeMemoryFolder(FileLayer& files, const std::string& path) {
  return static_cast<MemoryFiles&>(files).MakeFolder(path);
}

TEST(MemoryFilesTest, AnswersAsTheSystemsFilesDo) {
  TestFolder folder;
  ASSERT_EQ(::mkdir("disk", 0777), 0);
  Script on_disk(Files(), "disk/");
  std::vector<std::string> disk_seen = RunCalls(on_disk, Files(), MakeSystemFolder);
  MemoryFiles memory;
  Script in_memory(memory, "");
  std::vector<std::string> memory_seen = RunCalls(in_memory, memory, MakeMemoryFolder);
  EXPECT_EQ(memory_seen, disk_seen);
  ASSERT_EQ(in_memory.log.size(), on_disk.log.size());
  for (size_t i = 0; i < on_disk.log.size(); ++i) {
    EXPECT_EQ(in_memory.log[i], on_disk.log[i]) << "call " << i << ": disk " << on_disk.log[i].result << " errno "
                                               << on_disk.log[i].error << ", memory " << in_memory.log[i].result
                                               << " errno " << in_memory.log[i].error;
  }
  // What the script saw, so that a layer that fails every call fails here.
  EXPECT_EQ(disk_seen[0], "first+more");
  EXPECT_EQ(disk_seen[3], "in sub");
}

TEST(MemoryFilesTest, AFileKeepsItsIdentityThroughARenameAndAnotherHasItsOwn) {
  MemoryFiles files;
  ASSERT_TRUE(files.Put("a", "x"));
  ASSERT_TRUE(files.Put("b", "y"));
  struct stat a, b, renamed;
  ASSERT_EQ(files.Stat("a", &a), 0);
  ASSERT_EQ(files.Stat("/b", &b), 0);
  EXPECT_NE(a.st_ino, b.st_ino);
  ASSERT_EQ(files.Rename("a", "c"), 0);
  ASSERT_EQ(files.Stat("./c", &renamed), 0);
  EXPECT_EQ(renamed.st_ino, a.st_ino);
  EXPECT_EQ(renamed.st_dev, a.st_dev);
  // A write moves the modification time.
  int fd = files.Open("c", O_WRONLY | O_APPEND, 0);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(files.Write(fd, "z", 1), 1);
  struct stat written;
  ASSERT_EQ(files.Fstat(fd, &written), 0);
  EXPECT_NE(written.st_mtim.tv_nsec, renamed.st_mtim.tv_nsec);
  EXPECT_EQ(written.st_size, 2);
  // A descriptor counts as open until it is closed, the file's removal
  // notwithstanding.
  ASSERT_EQ(files.Unlink("c"), 0);
  EXPECT_EQ(files.OpenCount(), 1u);
  files.Close(fd);
  EXPECT_EQ(files.OpenCount(), 0u);
}

}  // namespace
