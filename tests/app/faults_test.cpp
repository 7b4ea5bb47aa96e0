// The quillmark command under faults: a full disk, settings files of every
// shape, and fifty `quillmark configure` processes at once.
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/os/profile.h"
#include "tests/support/child_processes.h"
#include "tests/support/test_folder.h"

extern char** environ;

namespace {

const std::string kQuillmark = std::string(QUILLMARK_BINARY_DIR) + "/app/quillmark";

struct Outcome {
  int status;
  std::string err;
};

// Runs quillmark with `arguments` through the shell, as a user would.
Outcome Quillmark(const std::string& arguments) {
  std::string command = kQuillmark + " " + arguments + " >stdout.txt 2>stderr.txt </dev/null";
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile("stderr.txt")};
}

// Starts quillmark with `arguments` as words, without waiting.
pid_t StartQuillmark(const std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(kQuillmark.c_str())};
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t child = -1;
  if (posix_spawn(&child, kQuillmark.c_str(), &actions, nullptr, argv.data(), environ) != 0) child = -1;
  posix_spawn_file_actions_destroy(&actions);
  return child;
}

class QuillmarkFaultTest : public FolderTest {
 protected:
  std::string SettingsPath() const { return folder.path() + "/config/quillmark/QuilMk31.ini"; }

  std::string Setting(const char* section, const char* key, const std::string& file) {
    char value[300];
    GetPrivateProfileString(section, key, "<missing>", value, sizeof value, file);
    return value;
  }

  // The six settings as one read of the file gives them: from a copy of
  // its bytes, taken at once.
  std::vector<std::string> Six() {
    const std::string copy = folder.path() + "/read-once.ini";
    WriteFile(copy, ReadFile(SettingsPath()));
    return {Setting("Root", "File", copy),          Setting("Quillmark", "QLK", copy),
            Setting("Help Compiler", "HCP", copy),  Setting("Errorlog", "ERR", copy),
            Setting("Help File", "HELP", copy),     Setting("Text Editor", "EDITOR", copy)};
  }

  // The six settings that `configure name --editor editor` stores here.
  std::vector<std::string> Expected(const std::string& name, const std::string& editor) {
    return {name, name + ".src", name + ".hpj", name + ".err", folder.path() + "/" + name + ".hlp",
            editor};
  }
};

// ---------------------------------------------------------------------------
// A full disk

// A small tmpfs at `path`, where mounting one is allowed.
class Tmpfs {
 public:
  Tmpfs(const char* path, const char* options) : path_(path) {
    std::filesystem::create_directory(path);
    mounted_ = ::mount("tmpfs", path, "tmpfs", 0, options) == 0;
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string path_;
  bool mounted_ = false;
};

TEST_F(QuillmarkFaultTest, ACompileOnAFullDiskPrintsOneMessageAndFails) {
  Tmpfs disk("disk", "size=256k");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  std::string script;
  for (int i = 0; i < 3000; ++i) script += ".TOPIC t" + std::to_string(i) + "\nSome text.\n";
  WriteFile("disk/guide.src", script);  // about 60 KB; its topic file does not fit beside it
  std::string filler(128 * 1024, 'f');
  WriteFile("disk/filler", filler);

  Outcome outcome = Quillmark("compile disk/guide");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "quillmark: DISK/GUIDE.RTF: Quillmark v3.1 error... Unable to write to output file.\n");
  EXPECT_EQ(ReadFile("disk/guide.src"), script);
  EXPECT_FALSE(FileExists("disk/GUIDE.HHH"));
}

// ---------------------------------------------------------------------------
// Settings files of every shape

std::string Malformed() {
  return "a line that is nothing\n[Root\nFile\n =\n;comment\r\n[Unknown]\r\nk=v\r\n\n"
         "no final newline";
}

// Bytes of every value but those that make a section or a key.
std::string Binary() {
  std::mt19937 random(7);
  std::string bytes;
  while (bytes.size() < 64 * 1024) {
    char c = static_cast<char>(random() & 0xFF);
    if (c != '[' && c != '=') bytes += c;
  }
  return bytes;
}

std::string Huge() {
  std::string text;
  for (int i = 0; text.size() < 8 * 1024 * 1024; ++i) text += "; comment line " + std::to_string(i) + "\n";
  return text + std::string(1024 * 1024, 'x') + "\n";  // and one line of a megabyte
}

TEST_F(QuillmarkFaultTest, SettingsFilesOfAnyShapeTakeTheSixAndKeepTheirBytes) {
  struct Shape {
    const char* name;
    std::string content;
  } shapes[] = {{"malformed", Malformed()}, {"binary", Binary()}, {"huge", Huge()}};
  for (const Shape& shape : shapes) {
    WriteFile(SettingsPath(), shape.content);
    ASSERT_EQ(Quillmark("configure guide --editor ed").status, 0) << shape.name;
    EXPECT_EQ(Six(), Expected("guide", "ed")) << shape.name;
    // None of the six was there, so they follow the old bytes, which stay.
    std::string stored = ReadFile(SettingsPath());
    EXPECT_EQ(stored.substr(0, shape.content.size()), shape.content) << shape.name;
    // The compiler's reader takes the error log's name from it.
    WriteFile("guide.src", ".TOPIC a\n");
    ASSERT_EQ(Quillmark("compile").status, 0) << shape.name;
    EXPECT_TRUE(ReadFile("GUIDE.HPJ").starts_with("[OPTIONS]\r\nerrorlog = guide.err\r\n")) << shape.name;
  }
}

// A configure that stored nothing says why and fails.
TEST_F(QuillmarkFaultTest, AConfigureThatStoresNothingSaysWhyAndFails) {
  namespace fs = std::filesystem;
  const fs::path settings = SettingsPath();
  struct Case {
    const char* name;
    std::function<void()> make;
    int error;
  } cases[] = {
      {"the settings folder is a file", [&] { WriteFile(settings.parent_path().string(), "x"); }, ENOTDIR},
      {"the settings file is a folder", [&] { fs::create_directories(settings); }, EISDIR},
      {"the settings file links to itself", [&] {
         fs::create_directories(settings.parent_path());
         fs::create_symlink(settings, settings);
       }, ELOOP},
  };
  for (const Case& c : cases) {
    fs::remove_all(folder.path() + "/config");
    c.make();
    Outcome outcome = Quillmark("configure guide --editor ed");
    EXPECT_EQ(outcome.status, 1) << c.name;
    EXPECT_NE(outcome.err.find("QuilMk31.ini"), std::string::npos) << c.name << ": " << outcome.err;
    EXPECT_NE(outcome.err.find(std::strerror(c.error)), std::string::npos) << c.name << ": " << outcome.err;
  }
  fs::remove_all(folder.path() + "/config");
  EXPECT_EQ(Quillmark("configure guide --editor ed").status, 0);
}

// ---------------------------------------------------------------------------
// Fifty processes at once

TEST_F(QuillmarkFaultTest, FiftyConfiguresAtOnceLeaveOneCompleteSet) {
  constexpr int kProcesses = 50;
  auto name = [](int i) { return "cfg" + std::to_string(i); };
  auto editor = [](int i) { return "editor " + std::to_string(i); };
  std::vector<pid_t> running;
  for (int i = 0; i < kProcesses; ++i) {
    pid_t child = StartQuillmark({"configure", name(i), "--editor", editor(i)});
    ASSERT_GT(child, 0);
    running.push_back(child);
  }
  // While they write, a read of the file sees one process's set, and the
  // file, once there, is never empty.
  auto one_set = [&](const std::vector<std::string>& six) {
    for (int i = 0; i < kProcesses; ++i) {
      if (six == Expected(name(i), editor(i))) return true;
    }
    return false;
  };
  int reads = 0;
  while (!running.empty()) {
    if (FileExists(SettingsPath())) {
      EXPECT_FALSE(ReadFile(SettingsPath()).empty());
      std::vector<std::string> six = Six();
      EXPECT_TRUE(one_set(six)) << six[0] << " " << six[1] << " " << six[5];
      ++reads;
    }
    ReapEnded(running);
  }
  EXPECT_TRUE(one_set(Six()));
  // One set of six lines in six sections: no process added lines of its own.
  std::string stored = ReadFile(SettingsPath());
  EXPECT_EQ(std::count(stored.begin(), stored.end(), '['), 6) << stored;
  EXPECT_EQ(std::count(stored.begin(), stored.end(), '='), 6) << stored;
  RecordProperty("reads during the writes", reads);
}

}  // namespace
