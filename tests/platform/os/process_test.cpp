#include "platform/os/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/program_name.h"
#include "tests/support/test_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
using Words = std::vector<std::string>;

// ---------------------------------------------------------------------------
// Splitting command lines

struct SplitCase {
  const char* line;
  Words words;
};

const SplitCase kSplitCases[] = {
    {"", {}},
    {" \t  ", {}},
    {"hcp.exe GUIDE.hpj", {"hcp.exe", "GUIDE.hpj"}},
    {"  one\t two   ", {"one", "two"}},
    {"hcp.exe ", {"hcp.exe"}},
    {"notepad.exe C:\\HELP\\GUIDE.ERR", {"notepad.exe", "C:\\HELP\\GUIDE.ERR"}},
    {"notepad.exe C:\\\\GUIDE.ERR", {"notepad.exe", "C:\\\\GUIDE.ERR"}},
    {"\"C:\\Program Files\\ed.exe\" \"my file.txt\"", {"C:\\Program Files\\ed.exe", "my file.txt"}},
    {"a\"b c\"d", {"ab cd"}},
    {"\"\"", {""}},
    {"a \"\" b", {"a", "", "b"}},
    {"\\\"a", {"\"a"}},                 // \"    -> literal quote
    {"\\\\\"a b\"", {"\\a b"}},         // \\"   -> one backslash, quote opens
    {"\\\\\\\"a", {"\\\"a"}},           // \\\"  -> one backslash and a literal quote
    {"\\\\\\\\\"a b\"", {"\\\\a b"}},   // \\\\" -> two backslashes, quote opens
    {"a\\\\b c\\", {"a\\\\b", "c\\"}},  // backslashes not before a quote stay
    {"\"C:\\HELP\\\\\" next", {"C:\\HELP\\", "next"}},
    {"\"unterminated run", {"unterminated run"}},
    {"\"a\"\"b c\"", {"a\"b", "c"}},  // "" inside a run: a quote, and the run ends
    {"say \"it's\" 'single'", {"say", "it's", "'single'"}},
    {"a\nb", {"a\nb"}},  // only spaces and tabs separate words
};

TEST(SplitCommandLineTest, SplitsWordsAsTheOriginalRuntimeDid) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(std::string("command line: [") + c.line + "]");
    EXPECT_EQ(SplitCommandLine(c.line), c.words);
  }
}

// ---------------------------------------------------------------------------
// Helpers for real processes

// What a recorder script wrote about its own run.
struct Record {
  pid_t pid = 0;
  pid_t session = 0;
  std::string show;
  std::string input;
  Words args;
  std::set<int> descriptors;
};

std::string Field(const std::string& line, const std::string& key) {
  return line.compare(0, key.size(), key) == 0 ? line.substr(key.size()) : std::string();
}

Record ParseRecord(const std::string& text) {
  Record record;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("pid:", 0) == 0) record.pid = std::stoi(Field(line, "pid:"));
    if (line.rfind("session:", 0) == 0) record.session = std::stoi(Field(line, "session:"));
    if (line.rfind("show:", 0) == 0) record.show = Field(line, "show:");
    if (line.rfind("stdin:", 0) == 0) record.input = Field(line, "stdin:");
    if (line.rfind("arg:", 0) == 0) record.args.push_back(Field(line, "arg:"));
    if (line.rfind("fd:", 0) == 0) {
      std::string fd = Field(line, "fd:");
      if (!fd.empty() && fd != "*") record.descriptors.insert(std::stoi(fd));
    }
  }
  return record;
}

bool Complete(const std::string& text) {
  return text == "end\n" || (text.size() >= 5 && text.compare(text.size() - 5, 5, "\nend\n") == 0);
}

// Waits for the recorder's file to be written to its end.
std::optional<Record> WaitForRecord(const std::string& file,
                                    std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  Clock::time_point deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (FileExists(file)) {
      std::string text = ReadFile(file);
      if (Complete(text)) return ParseRecord(text);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return std::nullopt;
}

// A process runs when /proc shows it in a state other than zombie or dead:
// the started programs belong to init, which need not reap them promptly.
bool Running(pid_t pid) {
  std::string text = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  size_t close = text.rfind(')');
  if (close == std::string::npos || close + 2 >= text.size()) return false;
  char state = text[close + 2];
  return state != 'Z' && state != 'X';
}

bool WaitUntilGone(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  Clock::time_point deadline = Clock::now() + timeout;
  while (Clock::now() < deadline) {
    if (!Running(pid)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !Running(pid);
}

// The zombie children of this process, found in /proc.
std::vector<pid_t> ZombieChildren() {
  std::vector<pid_t> zombies;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return zombies;
  while (dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '0' || entry->d_name[0] > '9') continue;
    std::string text = ReadFile(std::string("/proc/") + entry->d_name + "/stat");
    size_t close = text.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d", &state, &parent) != 2) continue;
    if (parent == ::getpid() && state == 'Z') zombies.push_back(std::atoi(entry->d_name));
  }
  ::closedir(proc);
  return zombies;
}

// Runs `action` with standard error going to a file and returns what was
// written there.
std::string CaptureStderr(const std::string& file, const std::function<void()>& action) {
  std::fflush(stderr);
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  int saved = ::dup(2);
  ::dup2(fd, 2);
  ::close(fd);
  action();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  return ReadFile(file);
}

// Each test runs in a fresh folder whose bin/ comes first on PATH and holds
// the fake programs. The fakes use only shell builtins and absolute paths,
// so PATH may hold bin/ alone.
class ProcessFixture : public ::testing::Test {
 protected:
  ProcessFixture() {
    if (const char* path = std::getenv("PATH")) saved_path_ = path;
    bin_ = folder_.path() + "/bin";
    ::mkdir(bin_.c_str(), 0755);
    UsePath(bin_ + ":/usr/bin:/bin");
  }

  ~ProcessFixture() override {
    for (pid_t pid : started_) {
      if (Running(pid)) ::kill(pid, SIGKILL);
    }
    if (saved_path_) {
      ::setenv("PATH", saved_path_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

  void UsePath(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }
  void UseOnlyBin() { UsePath(bin_); }

  std::string RecordFile(const std::string& program) const {
    return folder_.path() + "/" + program + ".record";
  }

  // A program in bin/ that writes its pid, session, show state, what it can
  // read on standard input, its arguments and its open descriptors to
  // NAME.record, then runs `then` (such as "exec /bin/sleep 5").
  void WriteRecorder(const std::string& name, const std::string& then = "") {
    std::string script =
        "#!/bin/sh\n"
        "{\n"
        "  echo \"pid:$$\"\n"
        "  echo \"show:$QUILLMARK_SHOW\"\n"
        "  if read -r line; then echo \"stdin:$line\"; else echo \"stdin:none\"; fi\n"
        "  for word in \"$@\"; do printf 'arg:%s\\n' \"$word\"; done\n"
        "  for fd in /proc/$$/fd/*; do echo \"fd:${fd##*/}\"; done\n"
        "  read -r stat < /proc/$$/stat; set -- $stat; echo \"session:$6\"\n"
        "  echo end\n"
        "} > '" +
        RecordFile(name) + "'\n" + then + "\n";
    WriteExecutable(bin_ + "/" + name, script);
  }

  static void WriteExecutable(const std::string& path, const std::string& text) {
    WriteFile(path, text);
    ::chmod(path.c_str(), 0755);
  }

  // The recorder's record, remembered so that a still-running program is
  // ended with the test.
  Record Recorded(const std::string& program) {
    std::optional<Record> record = WaitForRecord(RecordFile(program));
    if (!record) {
      ADD_FAILURE() << program << " wrote no record";
      return {};
    }
    started_.push_back(record->pid);
    return *record;
  }

  std::string Stderr(const std::function<void()>& action) {
    return CaptureStderr(folder_.path() + "/stderr.txt", action);
  }

  TestFolder folder_;
  std::string bin_;

 private:
  std::optional<std::string> saved_path_;
  std::vector<pid_t> started_;
};

// ---------------------------------------------------------------------------
// Starting programs

class ProcessStartTest : public ProcessFixture {};

TEST_F(ProcessStartTest, PassesTheWordsOfTheCommandLine) {
  WriteRecorder("recorder");
  EXPECT_EQ(StartProgram("recorder \"two words\" C:\\HELP\\GUIDE.ERR \\\"quoted\\\" a\\\\b \"\"",
                         SW_SHOWNORMAL),
            33u);
  Record record = Recorded("recorder");
  EXPECT_EQ(record.args, (Words{"two words", "C:\\HELP\\GUIDE.ERR", "\"quoted\"", "a\\\\b", ""}));
}

TEST_F(ProcessStartTest, RunsAProgramWithoutItsExeEnding) {
  WriteRecorder("recorder");
  for (const char* line : {"recorder.exe a b", "recorder.EXE a b"}) {
    SCOPED_TRACE(line);
    ::unlink(RecordFile("recorder").c_str());
    EXPECT_EQ(StartProgram(line, SW_SHOWNORMAL), 33u);
    EXPECT_EQ(Recorded("recorder").args, (Words{"a", "b"}));
  }
}

TEST_F(ProcessStartTest, PrefersTheProgramAsNamed) {
  WriteRecorder("tool.exe");
  WriteRecorder("tool");
  EXPECT_EQ(StartProgram("tool.exe x", SW_SHOWNORMAL), 33u);
  EXPECT_EQ(Recorded("tool.exe").args, Words{"x"});
  EXPECT_FALSE(FileExists(RecordFile("tool")));
}

TEST_F(ProcessStartTest, RunsAProgramNamedByItsPath) {
  WriteRecorder("recorder");
  UseOnlyBin();
  // WriteFile makes the folder.
  std::string program = folder_.path() + "/elsewhere/recorder";
  WriteExecutable(program, ReadFile(bin_ + "/recorder"));
  ::unlink((bin_ + "/recorder").c_str());
  EXPECT_EQ(StartProgram("\"" + program + "\" one", SW_SHOWNORMAL), 33u);
  EXPECT_EQ(Recorded("recorder").args, Words{"one"});
}

TEST_F(ProcessStartTest, NothingRunsThroughAShell) {
  WriteRecorder("recorder");
  std::string line =
      "recorder \"two words\" $(touch pwned) ; touch pwned2 `touch pwned3` -rf --help "
      "'single quoted' a|b >out &";
  EXPECT_EQ(StartProgram(line, SW_SHOWNORMAL), 33u);
  Record record = Recorded("recorder");
  EXPECT_EQ(record.args,
            (Words{"two words", "$(touch", "pwned)", ";", "touch", "pwned2", "`touch", "pwned3`",
                   "-rf", "--help", "'single", "quoted'", "a|b", ">out", "&"}));
  // A shell would have run the commands after ';' once the recorder ended.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (const char* file : {"pwned", "pwned2", "pwned3", "out"}) {
    EXPECT_FALSE(FileExists(folder_.path() + "/" + file)) << file;
  }
}

TEST_F(ProcessStartTest, DoesNotWaitForTheProgram) {
  WriteRecorder("sleeper", "exec /bin/sleep 5");
  Clock::time_point start = Clock::now();
  EXPECT_EQ(StartProgram("sleeper", SW_SHOWNORMAL), 33u);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  Record record = Recorded("sleeper");
  EXPECT_TRUE(Running(record.pid));
}

TEST_F(ProcessStartTest, LeavesNoZombie) {
  WriteRecorder("recorder");
  for (int i = 0; i < 3; ++i) {
    ::unlink(RecordFile("recorder").c_str());
    ASSERT_EQ(StartProgram("recorder", SW_SHOWNORMAL), 33u);
    Record record = Recorded("recorder");
    EXPECT_TRUE(WaitUntilGone(record.pid));
  }
  EXPECT_EQ(ZombieChildren(), std::vector<pid_t>{});
  int status = 0;
  errno = 0;
  EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(ProcessStartTest, GivesTheProgramItsOwnSessionNoInputAndNoStrayDescriptors) {
  WriteRecorder("recorder");
  // Standard input holding a line, and a descriptor open without
  // close-on-exec: the program must see neither.
  int input[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::write(input[1], "leaked\n", 7), 7);
  ::close(input[1]);
  int saved_input = ::dup(0);
  ::dup2(input[0], 0);
  ::close(input[0]);
  int stray = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(::dup2(stray, 57), 0);
  ::close(stray);

  UINT result = StartProgram("recorder", SW_SHOWMINIMIZED);

  ::dup2(saved_input, 0);
  ::close(saved_input);
  ::close(57);
  EXPECT_EQ(result, 33u);
  Record record = Recorded("recorder");
  EXPECT_EQ(record.input, "none");
  EXPECT_EQ(record.session, record.pid);
  EXPECT_EQ(record.descriptors.count(57), 0u);
  EXPECT_EQ(record.show, "minimized");
}

TEST_F(ProcessStartTest, PassesTheShowState) {
  WriteRecorder("recorder");
  EXPECT_EQ(StartProgram("recorder", SW_SHOWNORMAL), 33u);
  EXPECT_EQ(Recorded("recorder").show, "normal");
}

struct FailureCase {
  const char* command_line;
  const char* line;
};

TEST_F(ProcessStartTest, ReportsAProgramThatCannotStart) {
  // On PATH but its interpreter is missing: exec fails in the child.
  WriteExecutable(bin_ + "/broken", "#!/nonexistent/interpreter\n");
  // On PATH but not executable: not a program.
  WriteFile(bin_ + "/plain", "#!/bin/sh\n");
  const FailureCase cases[] = {
      {"hcp.exe GUIDE.hpj", "cannot start program: hcp.exe: No such file or directory"},
      {"no-such-program", "cannot start program: no-such-program: No such file or directory"},
      {"./missing/tool a", "cannot start program: ./missing/tool: No such file or directory"},
      {"broken arg", "cannot start program: broken: No such file or directory"},
      {"broken.exe", "cannot start program: broken.exe: No such file or directory"},
      {"plain", "cannot start program: plain: Permission denied"},
      {"plain.exe", "cannot start program: plain.exe: Permission denied"},
      {"\"my tool.exe\" x", "cannot start program: my tool.exe: No such file or directory"},
      {"", "cannot start program: (empty command line)"},
      {"   ", "cannot start program: (empty command line)"},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(std::string("command line: [") + c.command_line + "]");
    UINT result = 0;
    // The program speaks with its own name, the name it was started by.
    EXPECT_EQ(Stderr([&] { result = StartProgram(c.command_line, SW_SHOWNORMAL); }),
              std::string(program_invocation_short_name) + ": " + c.line + "\n");
    EXPECT_EQ(result, 2u);
  }
  EXPECT_EQ(ZombieChildren(), std::vector<pid_t>{});
}

TEST_F(ProcessStartTest, NotepadFallsBackToTheDesktopOpener) {
  UseOnlyBin();
  WriteRecorder("xdg-open");
  for (const char* line : {"notepad.exe /work/GUIDE.ERR", "NOTEPAD.EXE /work/GUIDE.ERR"}) {
    SCOPED_TRACE(line);
    ::unlink(RecordFile("xdg-open").c_str());
    EXPECT_EQ(StartProgram(line, SW_SHOWNORMAL), 33u);
    EXPECT_EQ(Recorded("xdg-open").args, Words{"/work/GUIDE.ERR"});
  }
}

TEST_F(ProcessStartTest, NotepadWithoutAFileDoesNotFallBack) {
  UseOnlyBin();
  WriteRecorder("xdg-open");
  UINT result = 0;
  EXPECT_EQ(Stderr([&] { result = StartProgram("notepad.exe", SW_SHOWNORMAL); }),
            ProgramName() + ": cannot start program: notepad.exe: No such file or directory\n");
  EXPECT_EQ(result, 2u);
  EXPECT_FALSE(FileExists(RecordFile("xdg-open")));
}

TEST_F(ProcessStartTest, ANotepadOnPathIsPreferredToTheOpener) {
  UseOnlyBin();
  WriteRecorder("xdg-open");
  WriteRecorder("notepad");
  EXPECT_EQ(StartProgram("notepad.exe GUIDE.ERR", SW_SHOWNORMAL), 33u);
  EXPECT_EQ(Recorded("notepad").args, Words{"GUIDE.ERR"});
  EXPECT_FALSE(FileExists(RecordFile("xdg-open")));
}

// Notepad took its whole command tail as one file name; every other program
// gets the words of its line.
TEST_F(ProcessStartTest, NotepadTakesTheRestOfTheLineAsOneFileName) {
  UseOnlyBin();
  WriteRecorder("notepad");
  WriteRecorder("xdg-open");  // for NOTEPAD.EXE, which finds no NOTEPAD
  WriteRecorder("gedit");
  const struct {
    const char* line;
    const char* program;
    Words args;
  } cases[] = {
      {"notepad.exe /home/me/my docs/guide.err", "notepad", {"/home/me/my docs/guide.err"}},
      {"NOTEPAD.EXE \t  /home/me/my  docs/a b.err \t ", "xdg-open", {"/home/me/my  docs/a b.err"}},
      {"  Notepad.Exe \"quoted\" name", "xdg-open", {"\"quoted\" name"}},
      {"notepad.exe   ", "notepad", {}},
      {"gedit --new-window /home/me/my docs/guide.err", "gedit",
       {"--new-window", "/home/me/my", "docs/guide.err"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    ::unlink(RecordFile(c.program).c_str());
    EXPECT_EQ(StartProgram(c.line, SW_SHOWNORMAL), 33u);
    EXPECT_EQ(Recorded(c.program).args, c.args);
  }
}

// ---------------------------------------------------------------------------
// The help viewer

class HelpViewerTest : public ProcessFixture {};

TEST_F(HelpViewerTest, StartsWinhlp32WithTheFileAsOneArgument) {
  UseOnlyBin();
  WriteRecorder("winhlp32");
  WriteRecorder("wine");
  const std::string file = "-my help \"file\" $(x);.hlp";
  EXPECT_EQ(ShowHelpFile(file, HELP_INDEX), TRUE);
  EXPECT_EQ(Recorded("winhlp32").args, Words{file});
  EXPECT_FALSE(FileExists(RecordFile("wine")));
}

TEST_F(HelpViewerTest, WithoutAFileNameStartsTheViewerOnNoFile) {
  UseOnlyBin();
  WriteRecorder("winhlp32");
  EXPECT_EQ(ShowHelpFile("", HELP_INDEX), TRUE);
  EXPECT_EQ(Recorded("winhlp32").args, Words{});
}

TEST_F(HelpViewerTest, FallsBackToWine) {
  UseOnlyBin();
  WriteRecorder("wine");
  EXPECT_EQ(ShowHelpFile("/work/my guide.hlp", HELP_INDEX), TRUE);
  EXPECT_EQ(Recorded("wine").args, (Words{"winhlp32.exe", "/work/my guide.hlp"}));
}

TEST_F(HelpViewerTest, ReportsThatNoViewerIsFound) {
  UseOnlyBin();
  BOOL result = TRUE;
  EXPECT_EQ(Stderr([&] { result = ShowHelpFile("quilmk31.hlp", HELP_INDEX); }),
            ProgramName() + ": no help viewer found for: quilmk31.hlp\n");
  EXPECT_EQ(result, FALSE);
}

TEST_F(HelpViewerTest, QuitEndsTheViewerStartedForThatFile) {
  UseOnlyBin();
  WriteRecorder("winhlp32", "exec /bin/sleep 30");
  ASSERT_EQ(ShowHelpFile("quit-test.hlp", HELP_INDEX), TRUE);
  Record record = Recorded("winhlp32");
  ASSERT_TRUE(Running(record.pid));

  // Other names, the empty one included, leave it alone.
  EXPECT_EQ(ShowHelpFile("other.hlp", HELP_QUIT), TRUE);
  EXPECT_EQ(ShowHelpFile("", HELP_QUIT), TRUE);
  EXPECT_EQ(ShowHelpFile("QUIT-TEST.HLP", HELP_QUIT), TRUE);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_TRUE(Running(record.pid));

  EXPECT_EQ(ShowHelpFile("quit-test.hlp", HELP_QUIT), TRUE);
  EXPECT_TRUE(WaitUntilGone(record.pid));
  // A second release has nothing left to end.
  EXPECT_EQ(ShowHelpFile("quit-test.hlp", HELP_QUIT), TRUE);
}

TEST_F(HelpViewerTest, QuitAfterTheViewerEndedDoesNothing) {
  UseOnlyBin();
  WriteRecorder("winhlp32");
  ASSERT_EQ(ShowHelpFile("ended.hlp", HELP_INDEX), TRUE);
  Record record = Recorded("winhlp32");
  ASSERT_TRUE(WaitUntilGone(record.pid));
  EXPECT_EQ(ShowHelpFile("ended.hlp", HELP_QUIT), TRUE);
}

// One viewer per file: a second press brings the running one forward; a
// rebuilt file (another size, inode or time) gets a new viewer.
TEST_F(HelpViewerTest, APressWhileTheViewerRunsStartsNoSecondOne) {
  UseOnlyBin();
  WriteRecorder("winhlp32", "exec /bin/sleep 30");
  std::vector<int> raised;
  SetWindowRaiser([&raised](int pid) { raised.push_back(pid); });
  const std::string file = folder_.path() + "/guide.hlp";
  WriteFile(file, "first build");
  ASSERT_EQ(ShowHelpFile(file, HELP_INDEX), TRUE);
  Record first = Recorded("winhlp32");
  ::unlink(RecordFile("winhlp32").c_str());

  EXPECT_EQ(ShowHelpFile(file, HELP_INDEX), TRUE);
  EXPECT_EQ(ShowHelpFile(file, HELP_INDEX), TRUE);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_FALSE(FileExists(RecordFile("winhlp32")));
  EXPECT_EQ(raised, (std::vector<int>{first.pid, first.pid}));
  EXPECT_TRUE(Running(first.pid));

  WriteFile(file, "the second build");  // a rebuild
  EXPECT_EQ(ShowHelpFile(file, HELP_INDEX), TRUE);
  Record second = Recorded("winhlp32");
  EXPECT_NE(second.pid, first.pid);
  EXPECT_TRUE(WaitUntilGone(first.pid));
  EXPECT_TRUE(Running(second.pid));
  EXPECT_EQ(raised.size(), 2u);

  // Once it has ended, the next press starts a viewer again.
  EXPECT_EQ(ShowHelpFile(file, HELP_QUIT), TRUE);
  ASSERT_TRUE(WaitUntilGone(second.pid));
  ::unlink(RecordFile("winhlp32").c_str());
  EXPECT_EQ(ShowHelpFile(file, HELP_INDEX), TRUE);
  Record third = Recorded("winhlp32");
  EXPECT_NE(third.pid, second.pid);
  EXPECT_EQ(ShowHelpFile(file, HELP_QUIT), TRUE);
  SetWindowRaiser({});
}

TEST_F(HelpViewerTest, AFileReplacedByOneOfTheSameSizeAndTimeIsARebuildToo) {
  UseOnlyBin();
  WriteRecorder("winhlp32", "exec /bin/sleep 30");
  const std::string file = folder_.path() + "/same.hlp";
  WriteFile(file, "build");
  ASSERT_EQ(ShowHelpFile(file, HELP_INDEX), TRUE);
  Record first = Recorded("winhlp32");
  ::unlink(RecordFile("winhlp32").c_str());
  struct stat before;
  ASSERT_EQ(::stat(file.c_str(), &before), 0);
  // A new file (another inode) with the old size and time.
  WriteFile(file + ".new", "build");
  struct timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, (file + ".new").c_str(), times, 0), 0);
  ASSERT_EQ(::rename((file + ".new").c_str(), file.c_str()), 0);
  EXPECT_EQ(ShowHelpFile(file, HELP_INDEX), TRUE);
  Record second = Recorded("winhlp32");
  EXPECT_NE(second.pid, first.pid);
  EXPECT_TRUE(WaitUntilGone(first.pid));
  EXPECT_EQ(ShowHelpFile(file, HELP_QUIT), TRUE);
}

TEST_F(HelpViewerTest, OtherCommandsDoNothing) {
  UseOnlyBin();
  WriteRecorder("winhlp32");
  EXPECT_EQ(ShowHelpFile("guide.hlp", 1), FALSE);
  EXPECT_EQ(ShowHelpFile("guide.hlp", 0x0101), FALSE);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(FileExists(RecordFile("winhlp32")));
}

}  // namespace
