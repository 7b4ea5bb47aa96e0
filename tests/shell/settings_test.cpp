#include "shell/settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/wait.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/profile.h"
#include "tests/support/child_processes.h"
#include "tests/support/test_folder.h"

namespace {

class SettingsTest : public ::testing::Test {
 protected:
  TestFolder folder;

  std::string Path() const { return folder.path() + "/config/quillmark/QuilMk31.ini"; }
  std::string Stored() const { return ReadFile(Path()); }
  // The current directory, asked for by other means than WriteIni's.
  std::string Here() const { return std::filesystem::current_path().string(); }
};

std::string Get(const char* section, const char* key, const char* fallback, int capacity,
                const std::string& file = IniName) {
  std::vector<char> buffer(static_cast<size_t>(capacity));
  GetPrivateProfileString(section, key, fallback, buffer.data(), capacity, file);
  return buffer.data();
}

// Every reader of a setting, with the key as it spells it, its default and
// its buffer's capacity.
struct Reader {
  const char* who;
  const char* section;
  const char* key;
  const char* fallback;
  int capacity;
};

const Reader kReaders[] = {
    {"closing of the main window", "Help File", "HELP", "", 150},
    {"Compile RTF", "Quillmark", "QLK", "", 250},
    {"Help Compiler", "Help Compiler", "HCP", "", 250},
    {"Error File", "Errorlog", "ERR", "", 250},
    {"Text Editor", "Text Editor", "EDITOR", "notepad.exe", 250},
    {"View Help", "Help File", "HELP", "", 250},
    {"configuration dialog, name", "Root", "File", "", 9},
    {"configuration dialog, editor", "Text Editor", "Editor", "notepad.exe", 150},
    {"project file [OPTIONS]", "Errorlog", "ERR", "", 15},
};

// The six values of one WriteIni, as read back.
struct SixValues {
  std::string file, qlk, hcp, err, help, editor;
};

// Read from one copy of the file's bytes, taken in one read, as one reader
// that reads the file once sees them.
SixValues ReadSix() {
  const std::string copy = std::filesystem::current_path().string() + "/read-once.ini";
  WriteFile(copy, ReadFile(ProfilePath(IniName)));
  return {Get("Root", "File", "", 250, copy),          Get("Quillmark", "QLK", "", 250, copy),
          Get("Help Compiler", "HCP", "", 250, copy),  Get("Errorlog", "ERR", "", 250, copy),
          Get("Help File", "HELP", "", 250, copy),     Get("Text Editor", "EDITOR", "", 250, copy)};
}

TEST_F(SettingsTest, NameIsTheBareFileName) {
  EXPECT_STREQ(IniName, "QuilMk31.ini");
  EXPECT_EQ(sizeof IniName, 13u);
}

TEST_F(SettingsTest, WithoutAFileEveryReaderGetsItsDefault) {
  for (const Reader& r : kReaders) {
    SCOPED_TRACE(r.who);
    EXPECT_EQ(Get(r.section, r.key, r.fallback, r.capacity), r.fallback);
  }
}

TEST_F(SettingsTest, WorkedExampleAsEveryReaderSeesIt) {
  WriteIni("guide", "notepad.exe");
  const std::string help = Here() + "/guide.hlp";
  const std::string expected[] = {help,        "guide.src", "guide.hpj",
                                  "guide.err", "notepad.exe", help,
                                  "guide",     "notepad.exe", "guide.err"};
  for (size_t i = 0; i < std::size(kReaders); ++i) {
    const Reader& r = kReaders[i];
    SCOPED_TRACE(r.who);
    EXPECT_EQ(Get(r.section, r.key, r.fallback, r.capacity),
              expected[i].substr(0, static_cast<size_t>(r.capacity - 1)));
  }
}

TEST_F(SettingsTest, FreshFileHoldsTheSixInOrder) {
  WriteIni("Guide", "gedit --new-window");
  EXPECT_EQ(Stored(),
            "[Root]\nFile=Guide\n"
            "\n[Quillmark]\nQLK=Guide.src\n"
            "\n[Help Compiler]\nHCP=Guide.hpj\n"
            "\n[Errorlog]\nERR=Guide.err\n"
            "\n[Help File]\nHELP=" + Here() + "/Guide.hlp\n"
            "\n[Text Editor]\nEDITOR=gedit --new-window\n");
}

TEST_F(SettingsTest, EmptyEditorIsStoredEmptyAndReadAsEmpty) {
  WriteIni("guide", "notepad.exe");
  WriteIni("guide", "");
  EXPECT_NE(Stored().find("\n[Text Editor]\nEDITOR=\n"), std::string::npos);
  EXPECT_EQ(Get("Text Editor", "Editor", "notepad.exe", 150), "");
  EXPECT_EQ(Get("Text Editor", "EDITOR", "notepad.exe", 250), "");
}

TEST_F(SettingsTest, EditorIsCutAt149Characters) {
  const std::string editor = "ed " + std::string(300, 'e');
  WriteIni("guide", editor.c_str());
  EXPECT_EQ(Get("Text Editor", "EDITOR", "?", 250), editor.substr(0, 149));
}

TEST_F(SettingsTest, LongDirectoryIsNotCut) {
  std::string deep = folder.path() + "/" + std::string(120, 'd') + "/" + std::string(80, 'e');
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  WriteIni("guide", "notepad.exe");
  std::string help = Get("Help File", "HELP", "", 1000);
  EXPECT_GT(help.size(), 200u);
  EXPECT_EQ(help, std::filesystem::canonical(deep).string() + "/guide.hlp");
}

TEST_F(SettingsTest, RootDirectoryGetsTheSeparatorAgain) {
  std::filesystem::current_path("/");
  WriteIni("guide", "notepad.exe");
  EXPECT_EQ(Get("Help File", "HELP", "", 250), "//guide.hlp");
}

TEST_F(SettingsTest, SecondDirectoryMovesOnlyTheHelpFile) {
  std::filesystem::create_directories(folder.path() + "/one");
  std::filesystem::create_directories(folder.path() + "/two");
  std::filesystem::current_path(folder.path() + "/one");
  WriteIni("guide", "notepad.exe");
  SixValues first = ReadSix();
  std::filesystem::current_path(folder.path() + "/two");
  WriteIni("guide", "notepad.exe");
  SixValues second = ReadSix();
  EXPECT_EQ(second.qlk, first.qlk);
  EXPECT_EQ(second.hcp, first.hcp);
  EXPECT_EQ(second.err, first.err);
  const std::string base = std::filesystem::canonical(folder.path()).string();
  EXPECT_EQ(first.help, base + "/one/guide.hlp");
  EXPECT_EQ(second.help, base + "/two/guide.hlp");
}

TEST_F(SettingsTest, HandEditedFileKeepsAllButTheSixValues) {
  const std::string before =
      "; my settings\r\n"
      "[Root]\r\n"
      "File = old\r\n"
      "Note=keep me\r\n"
      "\r\n"
      "[Plugins]\r\n"
      "spell=on\r\n"
      "; a comment inside\r\n"
      "neither a key nor a comment\r\n"
      "\r\n"
      "[text editor]\r\n"
      "Editor=vim\r\n"
      "\r\n"
      "[Help File]\r\n"
      "HELP=/old/old.hlp\r\n"
      "Extra=keep\r\n";
  WriteFile(Path(), before);
  WriteIni("guide", "gedit");
  EXPECT_EQ(Stored(),
            "; my settings\r\n"
            "[Root]\r\n"
            "File = guide\r\n"
            "Note=keep me\r\n"
            "\r\n"
            "[Plugins]\r\n"
            "spell=on\r\n"
            "; a comment inside\r\n"
            "neither a key nor a comment\r\n"
            "\r\n"
            "[text editor]\r\n"
            "Editor=gedit\r\n"
            "\r\n"
            "[Help File]\r\n"
            "HELP=" + Here() + "/guide.hlp\r\n"
            "Extra=keep\r\n"
            "\r\n"
            "[Quillmark]\r\n"
            "QLK=guide.src\r\n"
            "\r\n"
            "[Help Compiler]\r\n"
            "HCP=guide.hpj\r\n"
            "\r\n"
            "[Errorlog]\r\n"
            "ERR=guide.err\r\n");
}

// ---------------------------------------------------------------------------
// Many configurations at once

std::string ChildName(int i) { return "c" + std::to_string(100 + i); }

// Whether the six values are those of one WriteIni by one of the children.
bool OneChildsSet(const SixValues& v, const std::string& here, int children, std::string& why) {
  for (int i = 0; i < children; ++i) {
    std::string name = ChildName(i);
    if (v.file != name) continue;
    if (v.qlk == name + ".src" && v.hcp == name + ".hpj" && v.err == name + ".err" &&
        v.help == here + "/" + name + ".hlp" && v.editor == "editor " + name) {
      return true;
    }
    why = "mixed: File=" + v.file + " QLK=" + v.qlk + " HCP=" + v.hcp + " ERR=" + v.err +
          " HELP=" + v.help + " EDITOR=" + v.editor;
    return false;
  }
  why = "File=" + v.file + " is no child's name";
  return false;
}

// How many lines of `text` begin with `first`.
size_t CountLines(const std::string& text, char first) {
  size_t count = 0;
  bool line_start = true;
  for (char c : text) {
    if (line_start && c == first) ++count;
    line_start = c == '\n';
  }
  return count;
}

TEST_F(SettingsTest, ConcurrentConfigurationsLeaveOneCompleteSet) {
  constexpr int kChildren = 40;
  const std::string here = Here();
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kChildren; ++i) {
    pid_t child = ::fork();
    if (child == 0) {
      ::close(start[1]);
      char byte;
      if (::read(start[0], &byte, 1) != 0) ::_exit(2);
      std::string name = ChildName(i);
      WriteIni(name.c_str(), ("editor " + name).c_str());
      ::_exit(0);
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);  // every child starts at once

  // While they write, every read of the file sees one set; readers take
  // no lock.
  int reads = 0;
  std::vector<pid_t> running = children;
  while (!running.empty()) {
    if (FileExists(Path())) {
      std::string why;
      EXPECT_TRUE(OneChildsSet(ReadSix(), here, kChildren, why)) << why;
      ++reads;
    }
    ReapEnded(running);
  }

  std::string why;
  EXPECT_TRUE(OneChildsSet(ReadSix(), here, kChildren, why)) << why;
  const std::string stored = Stored();
  EXPECT_EQ(CountLines(stored, '['), 6u) << stored;
  EXPECT_EQ(stored.size(), std::string(
      "[Root]\nFile=c100\n\n[Quillmark]\nQLK=c100.src\n\n[Help Compiler]\nHCP=c100.hpj\n"
      "\n[Errorlog]\nERR=c100.err\n\n[Help File]\nHELP=" + here + "/c100.hlp\n"
      "\n[Text Editor]\nEDITOR=editor c100\n").size()) << stored;
  RecordProperty("reads", reads);
}

// kill -9 at any moment of a configuration: the file holds the six of one
// configuration, and the temporary files of the killed writers go at the
// next write.
TEST_F(SettingsTest, KilledConfigurationsLeaveOneCompleteSet) {
  const std::string here = Here();
  WriteIni(ChildName(0).c_str(), ("editor " + ChildName(0)).c_str());
  for (int round = 0; round < 40; ++round) {
    pid_t child = ::fork();
    if (child == 0) {
      for (int i = 0;; i = (i + 1) % 2) WriteIni(ChildName(i).c_str(), ("editor " + ChildName(i)).c_str());
    }
    ::usleep(static_cast<useconds_t>(200 + 173 * round % 1900));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    std::string why;
    EXPECT_TRUE(OneChildsSet(ReadSix(), here, 2, why)) << "round " << round << ": " << why;
  }
  EXPECT_EQ(WriteIni(ChildName(1).c_str(), "ed"), 0);
  EXPECT_EQ(TempFilesIn(folder.path() + "/config/quillmark"), std::vector<std::string>{});
}

// What the caller is told when nothing could be stored.
TEST_F(SettingsTest, AFailedWriteGivesTheReason) {
  struct Case {
    const char* name;
    std::function<void(const std::string& settings)> make;
    int error;
  } cases[] = {
      {"the settings folder is a file", [](const std::string& settings) {
         std::filesystem::remove_all(std::filesystem::path(settings).parent_path());
         WriteFile(std::filesystem::path(settings).parent_path().string(), "a file");
       }, ENOTDIR},
      {"the settings file is a folder", [](const std::string& settings) {
         std::filesystem::create_directories(settings);
       }, EISDIR},
      {"the settings file is a link to itself", [](const std::string& settings) {
         std::filesystem::create_directories(std::filesystem::path(settings).parent_path());
         std::filesystem::create_symlink(settings, settings);
       }, ELOOP},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder.path() + "/config");
    c.make(Path());
    EXPECT_EQ(WriteIni("guide", "ed"), c.error) << c.name;
  }
  std::filesystem::remove_all(folder.path() + "/config");
  EXPECT_EQ(WriteIni("guide", "ed"), 0);
}

}  // namespace
