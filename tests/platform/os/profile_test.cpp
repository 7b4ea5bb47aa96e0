#include "platform/os/profile.h"
#include "platform/os/paths.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <chrono>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace {

using namespace std::string_literals;

constexpr char kFile[] = "settings.ini";

// A test in its own folder, whose settings file lives in its config folder.
class ProfileTest : public ::testing::Test {
 protected:
  TestFolder folder;

  std::string Path() const { return ProfilePath(kFile); }
  std::string Folder() const { return folder.path() + "/config/quillmark"; }
  void Store(std::string_view bytes) const { WriteFile(Path(), bytes); }
  std::string Stored() const { return ReadFile(Path()); }
};

std::string Get(std::string_view section, std::string_view key, std::string_view fallback = "?",
                int capacity = 250) {
  std::vector<char> buffer(static_cast<size_t>(capacity) + 1, '#');
  int count = GetPrivateProfileString(section, key, fallback, buffer.data(), capacity, kFile);
  return std::string(buffer.data(), static_cast<size_t>(count));
}

BOOL Put(std::string_view section, std::string_view key, std::string_view value) {
  return WritePrivateProfileString(section, key, value, kFile);
}

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(dir);
  }
  return names;
}

// Runs `body` in a child process. Returns its exit status, or 128 and the
// signal that ended it.
int InChild(const std::function<int()>& body) {
  pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status);
}

// Sets or unsets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// ---------------------------------------------------------------------------
// Where the file lives

struct PathCase {
  const char* config_home;  // nullptr: unset
  const char* name;
  std::string expected;
};

TEST_F(ProfileTest, PathFollowsConfigHomeThenHome) {
  ScopedEnv home("HOME", "/home/ann");
  const PathCase cases[] = {
      {"/xdg", "QuilMk31.ini", "/xdg/quillmark/QuilMk31.ini"},
      {nullptr, "QuilMk31.ini", "/home/ann/.config/quillmark/QuilMk31.ini"},
      {"", "QuilMk31.ini", "/home/ann/.config/quillmark/QuilMk31.ini"},
      {"relative/dir", "QuilMk31.ini", "/home/ann/.config/quillmark/QuilMk31.ini"},
      {"/xdg", "/etc/other.ini", "/etc/other.ini"},
      {"/xdg", "here/other.ini", "here/other.ini"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(std::string(c.config_home ? c.config_home : "(unset)") + " " + c.name);
    ScopedEnv config("XDG_CONFIG_HOME", c.config_home);
    EXPECT_EQ(ProfilePath(c.name), c.expected);
  }
}

TEST_F(ProfileTest, FileLivesInTheTestsConfigFolder) {
  EXPECT_EQ(Path(), Folder() + "/settings.ini");
}

// ---------------------------------------------------------------------------
// The current directory

TEST_F(ProfileTest, CurrentDirectoryOfAnyLength) {
  std::string deep = std::filesystem::canonical(folder.path()).string();
  for (int i = 0; i < 12; ++i) deep += "/" + std::string(200, 'a' + i);
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  EXPECT_EQ(CurrentDirectory(), deep);
}

TEST_F(ProfileTest, RemovedCurrentDirectoryIsEmpty) {
  std::string gone = folder.path() + "/gone";
  std::filesystem::create_directories(gone);
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  EXPECT_EQ(CurrentDirectory(), "");
}

// ---------------------------------------------------------------------------
// Reading

const std::string kHandWritten =
    "; comment=not a key\n"
    "top=before any section\n"
    "[Root]\n"
    "File=guide\n"
    "  Spaced Key  =   spaced value  \n"
    "Empty=\n"
    "Blanks= \t \n"
    "Dup=first\n"
    "Dup=second\n"
    "NoEquals\n"
    "Tab\t=\ttabbed\t\n"
    "Eq=a=b\n"
    "Quoted=\"C:\\Program Files\\ed.exe\" \"my file\"\n"
    ";Commented=yes\n"
    "  ; Indented=yes\n"
    "[Text Editor]\n"
    "EDITOR=gedit --new-window\n"
    "[root]\n"
    "Other=only in the second Root\n"
    "[Help File]\r\n"
    "HELP=/home/u/guide.hlp\r\n"
    "[ Padded ]  ; a note\n"
    "Key=padded\n"
    "[Errorlog]\n"
    "ERR=abcdefghijklmnopqrst\n"
    "[Unclosed\n"
    "Hidden=belongs to Errorlog\n"
    "[Last]\n"
    "NoEnd=at the end";

struct ReadCase {
  const char* section;
  const char* key;
  const char* fallback;
  int capacity;
  std::string expected;
};

const ReadCase kReadCases[] = {
    {"Root", "File", "?", 250, "guide"},
    {"ROOT", "file", "?", 250, "guide"},
    {"rOoT", "FILE", "?", 250, "guide"},
    {" Root ", " File ", "?", 250, "guide"},
    {"Text Editor", "Editor", "notepad.exe", 150, "gedit --new-window"},
    {"TEXT EDITOR", "editor", "notepad.exe", 150, "gedit --new-window"},
    {"Text Editor", "EDITOR", "notepad.exe", 6, "gedit"},
    {"Text Editor", "EDITOR", "notepad.exe", 1, ""},
    {"Root", "Spaced Key", "?", 250, "spaced value"},
    {"Root", "Empty", "notepad.exe", 250, ""},
    {"Root", "Blanks", "notepad.exe", 250, ""},
    {"Root", "Dup", "?", 250, "first"},
    {"Root", "Tab", "?", 250, "tabbed"},
    {"Root", "Eq", "?", 250, "a=b"},
    {"Root", "Quoted", "?", 250, "\"C:\\Program Files\\ed.exe\" \"my file\""},
    {"Root", "NoEquals", "dflt", 250, "dflt"},
    {"Root", "Commented", "dflt", 250, "dflt"},
    {"Root", "; Indented", "dflt", 250, "dflt"},
    {"Root", "Other", "dflt", 250, "dflt"},  // only the first [Root] counts
    {"Root", "top", "dflt", 250, "dflt"},    // before any section: in none
    {"Root", "Missing", "notepad.exe", 250, "notepad.exe"},
    {"Root", "Missing", "notepad.exe", 4, "not"},
    {"Root", "Missing", "notepad.exe", 1, ""},
    {"No Such Section", "File", "dflt", 250, "dflt"},
    {"Help File", "HELP", "?", 250, "/home/u/guide.hlp"},
    {"Padded", "Key", "?", 250, "padded"},
    {"Errorlog", "ERR", "", 15, "abcdefghijklmn"},
    {"Errorlog", "Hidden", "?", 250, "belongs to Errorlog"},
    {"Unclosed", "Hidden", "dflt", 250, "dflt"},
    {"Last", "NoEnd", "?", 250, "at the end"},
    {"Last", "NoEnd", "?", 3, "at"},
    {"", "File", "dflt", 250, "dflt"},
    {"Root", "", "dflt", 250, "dflt"},
};

TEST_F(ProfileTest, ReadsByTheRules) {
  Store(kHandWritten);
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(std::string("[") + c.section + "] " + c.key + " capacity " +
                 std::to_string(c.capacity));
    // One guard byte past the capacity must stay untouched.
    std::vector<char> buffer(static_cast<size_t>(c.capacity) + 1, '#');
    int count = GetPrivateProfileString(c.section, c.key, c.fallback, buffer.data(),
                                        c.capacity, kFile);
    EXPECT_EQ(count, static_cast<int>(c.expected.size()));
    EXPECT_STREQ(buffer.data(), c.expected.c_str());
    EXPECT_EQ(buffer[static_cast<size_t>(c.capacity)], '#');
  }
}

TEST_F(ProfileTest, MissingFileGivesTheDefaultCut) {
  EXPECT_EQ(Get("Text Editor", "EDITOR", "notepad.exe", 150), "notepad.exe");
  EXPECT_EQ(Get("Text Editor", "EDITOR", "notepad.exe", 5), "note");
  EXPECT_EQ(Get("Root", "File", "", 9), "");
  EXPECT_FALSE(FileExists(Folder())) << "reading creates nothing";
}

TEST_F(ProfileTest, ZeroCapacityWritesNothing) {
  Store("[Root]\nFile=guide\n");
  char buffer[2] = {'#', '#'};
  EXPECT_EQ(GetPrivateProfileString("Root", "File", "", buffer, 0, kFile), 0);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(GetPrivateProfileString("Root", "File", "", nullptr, 10, kFile), 0);
}

TEST_F(ProfileTest, AFolderInPlaceOfTheFileReadsAsMissing) {
  std::filesystem::create_directories(Path());
  EXPECT_EQ(Get("Root", "File", "dflt"), "dflt");
}

// ---------------------------------------------------------------------------
// Writing

TEST_F(ProfileTest, FirstWriteCreatesTheFolderAndTheFile) {
  ASSERT_FALSE(FileExists(Folder()));
  EXPECT_EQ(Put("Root", "File", "guide"), TRUE);
  EXPECT_EQ(Stored(), "[Root]\nFile=guide\n");
  EXPECT_EQ(Get("root", "file"), "guide");
}

struct WriteCase {
  const char* what;
  std::string before;
  const char* section;
  const char* key;
  std::string value;
  std::string after;
};

const WriteCase kWriteCases[] = {
    {"changes only the value", "[A]\nx=1\ny=2\n", "A", "x", "new", "[A]\nx=new\ny=2\n"},
    {"keeps the key's spelling and blanks, drops trailing ones", "[a]\r\n  X = 1  \r\n", "A",
     "x", "new", "[a]\r\n  X = new\r\n"},
    {"value of blanks only", "[A]\nx=  \n", "A", "x", "v", "[A]\nx=  v\n"},
    {"empty value", "[A]\nx=1\n", "A", "x", "", "[A]\nx=\n"},
    {"first of two equal keys", "[A]\nx=1\nx=2\n", "A", "x", "3", "[A]\nx=3\nx=2\n"},
    {"first of two equal sections", "[A]\nx=1\n[a]\nz=9\n", "A", "z", "3",
     "[A]\nx=1\nz=3\n[a]\nz=9\n"},
    {"key at the end without a line end", "[A]\nx=1", "A", "x", "2", "[A]\nx=2"},
    {"new key after the last key, before blank lines", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n", "A",
     "z", "3", "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"},
    {"new key before a comment about the next section", "[A]\nx=1\n; about B\n[B]\n", "A", "z",
     "3", "[A]\nx=1\nz=3\n; about B\n[B]\n"},
    {"new key past unknown lines after the last key", "[A]\nx=1\njunk\n[B]\n", "A", "z", "3",
     "[A]\nx=1\nz=3\njunk\n[B]\n"},
    {"new key in a section of only a heading", "[A]\n[B]\n", "A", "z", "3", "[A]\nz=3\n[B]\n"},
    {"new key under a heading without a line end", "[A]", "A", "z", "3", "[A]\nz=3\n"},
    {"new key after a last line without a line end", "[A]\nx=1", "A", "z", "3",
     "[A]\nx=1\nz=3\n"},
    {"commented key is not the key", "[A]\n;x=1\n", "A", "x", "2", "[A]\nx=2\n;x=1\n"},
    {"a key before any section is not in it", "x=0\n[A]\n", "A", "x", "1", "x=0\n[A]\nx=1\n"},
    {"new section at the end", "[A]\nx=1\n", "B", "y", "2", "[A]\nx=1\n\n[B]\ny=2\n"},
    {"new section after a blank line", "[A]\nx=1\n\n", "B", "y", "2", "[A]\nx=1\n\n[B]\ny=2\n"},
    {"new section after a last line without end", "[A]\nx=1", "B", "y", "2",
     "[A]\nx=1\n\n[B]\ny=2\n"},
    {"new section in a CR LF file", "[A]\r\nx=1\r\n", "B", "y", "2",
     "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
    {"mixed line ends: the first line's decides", "[A]\nx=1\r\n", "B", "y", "2",
     "[A]\nx=1\r\n\n[B]\ny=2\n"},
    {"new section in an empty file", "", "B", "y", "2", "[B]\ny=2\n"},
    {"new section after an unclosed heading", "[A\nx=1\n", "A", "x", "2",
     "[A\nx=1\n\n[A]\nx=2\n"},
    {"a line break ends the value", "[A]\nx=1\n", "A", "x", "one\r\ntwo", "[A]\nx=one\n"},
    {"caller's names are trimmed", "", " B ", "\ty ", "2", "[B]\ny=2\n"},
};

TEST_F(ProfileTest, WritesByTheRules) {
  for (const WriteCase& c : kWriteCases) {
    SCOPED_TRACE(c.what);
    Store(c.before);
    EXPECT_EQ(Put(c.section, c.key, c.value), TRUE);
    EXPECT_EQ(Stored(), c.after);
    std::string expected = c.value.substr(0, c.value.find_first_of("\r\n"));
    EXPECT_EQ(Get(c.section, c.key), expected) << "what was written is read back";
  }
}

TEST_F(ProfileTest, HandEditedFileKeepsEveryOtherByte) {
  const std::string before =
      "; Settings, edited by hand\r\n"
      "\r\n"
      "[Root]\r\n"
      "File = old   \r\n"
      "Comment=keep me\r\n"
      "\r\n"
      "[Unknown Section]\r\n"
      "alpha=1\r\n"
      "; a comment inside\r\n"
      "a line that is neither\r\n"
      "\r\n"
      "[Text Editor]\r\n"
      "EDITOR=vim\r\n"
      "\r\n";
  Store(before);
  EXPECT_EQ(Put("root", "FILE", "guide"), TRUE);
  EXPECT_EQ(Put("Text Editor", "EDITOR", "gedit"), TRUE);
  EXPECT_EQ(Put("Root", "Added", "1"), TRUE);
  EXPECT_EQ(Put("Errorlog", "ERR", "guide.err"), TRUE);
  EXPECT_EQ(Stored(),
            "; Settings, edited by hand\r\n"
            "\r\n"
            "[Root]\r\n"
            "File = guide\r\n"
            "Comment=keep me\r\n"
            "Added=1\r\n"
            "\r\n"
            "[Unknown Section]\r\n"
            "alpha=1\r\n"
            "; a comment inside\r\n"
            "a line that is neither\r\n"
            "\r\n"
            "[Text Editor]\r\n"
            "EDITOR=gedit\r\n"
            "\r\n"
            "[Errorlog]\r\n"
            "ERR=guide.err\r\n");
}

// Found by fuzzing: a CR that ends a file became a CR LF when a section
// was added behind it, and the value before it lost a character.
TEST_F(ProfileTest, ACarriageReturnThatEndsTheFileIsALineEnd) {
  struct Case {
    const char* before;
    const char* section;
    const char* after;
  } cases[] = {
      {"[A]\nx=1\r", "B", "[A]\nx=1\r\n\n[B]\nk=2\n"},
      {"[A]\nx=1\r", "A", "[A]\nx=1\r\nk=2\n"},
      {"\r\n[A]\nx=1\r", "B", "\r\n[A]\nx=1\r\n\r\n[B]\r\nk=2\r\n"},
      {"\r\n[A]\nx=1\r", "A", "\r\n[A]\nx=1\r\nk=2\r\n"},
  };
  for (const Case& c : cases) {
    Store(c.before);
    EXPECT_EQ(Get("A", "x"), "1");
    EXPECT_EQ(Put(c.section, "k", "2"), TRUE);
    EXPECT_EQ(Get("A", "x"), "1") << c.after;
    EXPECT_EQ(Get(c.section, "k"), "2") << c.after;
    EXPECT_EQ(Stored(), c.after);
  }
}

// Files as other editors save them: with a UTF-8 byte order mark, and with
// lines that end in a CR alone. Both read, and a write keeps their form.
TEST_F(ProfileTest, AByteOrderMarkAndLoneCarriageReturnsAreRead) {
  struct Case {
    const char* name;
    const char* before;
    const char* after;  // once [Quillmark] QLK is set to "new.src"
  } cases[] = {
      {"a byte order mark", "\xEF\xBB\xBF[Root]\r\nFile=guide\r\n[Quillmark]\r\nQLK=guide.src\r\n",
       "\xEF\xBB\xBF[Root]\r\nFile=guide\r\n[Quillmark]\r\nQLK=new.src\r\n"},
      {"lone carriage returns", "[Root]\rFile=guide\r[Quillmark]\rQLK=guide.src\r",
       "[Root]\rFile=guide\r[Quillmark]\rQLK=new.src\r"},
      {"lone carriage returns, a key added", "[Root]\rFile=guide\r[Quillmark]\rQLX=guide.src",
       "[Root]\rFile=guide\r[Quillmark]\rQLX=guide.src\rQLK=new.src\r"},
  };
  for (const Case& c : cases) {
    Store(c.before);
    EXPECT_EQ(Get("Root", "File"), "guide") << c.name;
    EXPECT_EQ(Put("Quillmark", "QLK", "new.src"), TRUE) << c.name;
    EXPECT_EQ(Get("Root", "File"), "guide") << c.name;
    EXPECT_EQ(Get("Quillmark", "QLK"), "new.src") << c.name;
    EXPECT_EQ(Stored(), c.after) << c.name;
  }
}

TEST_F(ProfileTest, RefusesNamesThatWouldNotReadBack) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "x"}, {"A", ""}, {"  ", "x"}, {"A]", "x"}, {"A\nB", "x"},
      {"A", "x=y"}, {"A", "x\ny"}, {"A", ";x"}, {"A", "[x]"},
  };
  for (const auto& [section, key] : cases) {
    SCOPED_TRACE(std::string(section) + " / " + key);
    EXPECT_EQ(Put(section, key, "v"), FALSE);
  }
  EXPECT_FALSE(FileExists(Path()));
}

// ---------------------------------------------------------------------------
// Malformed files

TEST_F(ProfileTest, HugeLinesAreReadAndKept) {
  const std::string junk(8 << 20, 'j');
  const std::string big(4 << 20, 'v');
  const std::string before = junk + "\n[A]\nx=1\n[B]\nbig=" + big + "\n" + junk;
  Store(before);
  EXPECT_EQ(Get("A", "x"), "1");
  EXPECT_EQ(Get("B", "big", "?", 100), std::string(99, 'v'));
  EXPECT_EQ(Put("A", "x", "2"), TRUE);
  std::string expected = before;
  expected[junk.size() + 7] = '2';
  EXPECT_TRUE(Stored() == expected);
  EXPECT_EQ(Put("B", "new", "n"), TRUE);
  EXPECT_EQ(Get("B", "new"), "n");
  EXPECT_TRUE(Stored() == junk + "\n[A]\nx=2\n[B]\nbig=" + big + "\nnew=n\n" + junk);
}

TEST_F(ProfileTest, BinaryBytesAreReadAndKept) {
  const std::string before = "\0\xff\xfe garbage\n[A]\nx=1\0tail\n\x01\x02\x03=\x04\n\0"s;
  Store(before);
  char buffer[50];
  int count = GetPrivateProfileString("A", "x", "?", buffer, sizeof buffer, kFile);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(count)), "1\0tail"s);
  EXPECT_EQ(Get("A", "\x01\x02\x03"), "\x04");
  EXPECT_EQ(Put("A", "y", "2"), TRUE);
  EXPECT_EQ(Stored(), "\0\xff\xfe garbage\n[A]\nx=1\0tail\n\x01\x02\x03=\x04\ny=2\n\0"s);
}

// Random files made of the pieces INI files are made of, and of junk. After
// any write, exactly one key has changed, and the bytes that changed lie in
// one line (or were inserted whole).
TEST_F(ProfileTest, RandomFilesSurviveWrites) {
  const std::vector<std::string> pieces = {
      "[Root]", "[ROOT]", "[Text Editor]", "[B]", "[", "]", "[Root", "File", "EDITOR",
      "editor", "x", "=", "value", " ", "\t", "\n", "\n", "\r\n", "\r", ";", "\0"s, "\xff",
      "junk", "[]"};
  const std::pair<const char*, const char*> names[] = {
      {"Root", "File"}, {"Root", "EDITOR"}, {"Text Editor", "editor"}, {"B", "x"},
      {"b", "File"},    {"text editor", "x"}};
  std::mt19937 random(20240531);
  for (int round = 0; round < 400; ++round) {
    std::string before;
    int count = std::uniform_int_distribution<int>(0, 60)(random);
    for (int i = 0; i < count; ++i) {
      before += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
    }
    SCOPED_TRACE("round " + std::to_string(round));
    Store(before);
    std::vector<std::string> old_values;
    for (const auto& [section, key] : names) old_values.push_back(Get(section, key, "<none>"));

    size_t chosen = std::uniform_int_distribution<size_t>(0, std::size(names) - 1)(random);
    std::string value = "v" + std::to_string(round);
    ASSERT_EQ(Put(names[chosen].first, names[chosen].second, value), TRUE);

    std::string after = Stored();
    for (size_t i = 0; i < std::size(names); ++i) {
      std::string expected = i == chosen ? value : old_values[i];
      EXPECT_EQ(Get(names[i].first, names[i].second, "<none>"), expected)
          << names[i].first << " / " << names[i].second;
    }
    size_t prefix = 0;
    while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) {
      ++prefix;
    }
    size_t suffix = 0;
    while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
      ++suffix;
    }
    std::string removed = before.substr(prefix, before.size() - prefix - suffix);
    EXPECT_EQ(removed.find('\n'), std::string::npos) << "bytes removed across lines";
  }
}

// ---------------------------------------------------------------------------
// Replacing the file

const std::string kPrecious = "; precious\r\n[Root]\r\nFile=old\r\n" + std::string(64 << 10, ';');

TEST_F(ProfileTest, ReadOnlyFolderFailsAndKeepsTheFile) {
  Store(kPrecious);
  ::chmod(folder.path().c_str(), 0755);  // let an unprivileged child in
  ::chmod((folder.path() + "/config").c_str(), 0755);
  ::chmod(Folder().c_str(), 0555);
  ::chmod(Path().c_str(), 0644);
  int result = InChild([] {
    // Root ignores folder permissions; write as nobody instead.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 77;
    return Put("Root", "File", "new") == FALSE ? 0 : 1;
  });
  if (result == 77) GTEST_SKIP() << "cannot drop privileges";
  EXPECT_EQ(result, 0) << "the write must report failure";
  EXPECT_TRUE(Stored() == kPrecious);
  EXPECT_EQ(Entries(Folder()), std::set<std::string>{"settings.ini"});
}

// A full disk, and a crash in the middle of writing: the file size limit
// stops the new file's writes part way. With SIGXFSZ ignored the write
// fails; with it left alone the process dies.
struct InterruptedCase {
  const char* what;
  bool process_dies;
};

TEST_F(ProfileTest, InterruptedWriteKeepsTheFile) {
  const InterruptedCase cases[] = {{"disk full", false}, {"crash", true}};
  for (const InterruptedCase& c : cases) {
    SCOPED_TRACE(c.what);
    Store(kPrecious);
    int result = InChild([&] {
      rlimit no_core = {0, 0};
      ::setrlimit(RLIMIT_CORE, &no_core);
      if (!c.process_dies) ::signal(SIGXFSZ, SIG_IGN);
      rlimit small = {4096, 4096};
      ::setrlimit(RLIMIT_FSIZE, &small);
      return Put("Root", "File", "new") == FALSE ? 0 : 1;
    });
    EXPECT_EQ(result, c.process_dies ? 128 + SIGXFSZ : 0);
    EXPECT_TRUE(Stored() == kPrecious);
    EXPECT_EQ(Get("Root", "File"), "old");
    if (!c.process_dies) {
      EXPECT_EQ(Entries(Folder()), (std::set<std::string>{"settings.ini"}))
          << "the failed new file is removed";
    }
    EXPECT_EQ(Put("Root", "File", "new"), TRUE) << "a later write succeeds";
    EXPECT_EQ(Get("Root", "File"), "new");
    EXPECT_EQ(Entries(Folder()), (std::set<std::string>{"settings.ini"}))
        << "and removes what a writer that died left";
  }
}

TEST_F(ProfileTest, AFolderInPlaceOfTheFileIsNotReplaced) {
  std::filesystem::create_directories(Path());
  WriteFile(Path() + "/inside", "x");
  EXPECT_EQ(Put("Root", "File", "new"), FALSE);
  EXPECT_EQ(ReadFile(Path() + "/inside"), "x");
}

TEST_F(ProfileTest, ReplacedFileKeepsItsPermissions) {
  Store("[Root]\nFile=old\n");
  ::chmod(Path().c_str(), 0600);
  EXPECT_EQ(Put("Root", "File", "new"), TRUE);
  struct stat info;
  ASSERT_EQ(::stat(Path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

TEST_F(ProfileTest, ALinkedFileIsWrittenThroughTheLink) {
  std::string target = folder.path() + "/dotfiles/settings.ini";
  WriteFile(target, "[Root]\nFile=old\n");
  std::filesystem::create_directories(Folder());
  ASSERT_EQ(::symlink(target.c_str(), Path().c_str()), 0);
  EXPECT_EQ(Put("Root", "File", "new"), TRUE);
  EXPECT_TRUE(std::filesystem::is_symlink(Path()));
  EXPECT_EQ(ReadFile(target), "[Root]\nFile=new\n");
}

// ---------------------------------------------------------------------------
// Locks

TEST_F(ProfileTest, TheWritersLockMakesNoFile) {
  { ProfileLock lock(kFile); EXPECT_TRUE(lock.held()); }
  EXPECT_EQ(Entries(Folder()), std::set<std::string>{}) << "a lock alone writes nothing";
}

TEST_F(ProfileTest, WritesNestInsideALock) {
  ProfileLock outer(kFile);
  EXPECT_EQ(Put("A", "x", "1"), TRUE);  // would wait for itself if not nested
  EXPECT_EQ(Get("A", "x"), "1");
}

// A reader takes no lock: while another process holds the writers' lock it
// reads the file as it stands, at once.
TEST_F(ProfileTest, AReadNeverWaitsForAWriter) {
  Put("A", "x", "before");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t child = ::fork();
  if (child == 0) {
    ProfileLock lock(kFile);
    Put("A", "x", "half");
    ::close(ready[1]);  // tells the parent the lock is held
    ::usleep(1500 * 1000);
    Put("A", "x", "done");
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte;
  ASSERT_EQ(::read(ready[0], &byte, 1), 0);
  ::close(ready[0]);
  auto begun = std::chrono::steady_clock::now();
  EXPECT_EQ(Get("A", "x"), "half");
  EXPECT_LT(std::chrono::steady_clock::now() - begun, std::chrono::seconds(1));
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(ProfileTest, ConcurrentWritersLoseNoKey) {
  constexpr int kWriters = 24;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kWriters; ++i) {
    pid_t child = ::fork();
    if (child == 0) {
      ::close(start[1]);
      char byte;
      if (::read(start[0], &byte, 1) != 0) ::_exit(2);
      std::string key = "k" + std::to_string(i);
      ::_exit(Put("Shared", key, key) == TRUE ? 0 : 1);
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);  // every child starts at once
  for (pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  for (int i = 0; i < kWriters; ++i) {
    std::string key = "k" + std::to_string(i);
    EXPECT_EQ(Get("Shared", key), key);
  }
}

}  // namespace
