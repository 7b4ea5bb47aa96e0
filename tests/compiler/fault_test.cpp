// Builds under faults: a disk that fills during any pass, outputs that
// cannot be created, scripts that vanish or change between passes, include
// loops and very long include chains. Each case shows what the user sees
// (the messages, the build's result) and that nothing already written is
// lost.
#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler/build_driver.h"
#include "compiler/header_file.h"
#include "compiler/project_file.h"
#include "compiler/topic_file.h"
#include "platform/os/files.h"
#include "tests/compiler/topic_expectations.h"
#include "tests/support/test_folder.h"

namespace {

using PassFunction = int (*)(const std::string&, const std::string&);

struct Pass {
  const char* name;
  PassFunction run;
  const char* output;
  unsigned create_code;
  unsigned write_code;
};

// The eleven passes in the build's order, with their outputs for GUIDE.
const Pass kPasses[] = {
    {"topic", CreateHelpFromMetascript, "GUIDE.RTF", 11, 9},
    {"header", CreateHeaderFromMetascript, "GUIDE.HHH", 12, 15},
    {"options", CreateHPJOptionsFromMetascript, "GUIDE.HPJ", 13, 8},
    {"files", CreateHPJFilesFromMetascript, "GUIDE.HPJ", 13, 8},
    {"map", CreateHPJMapFromMetascript, "GUIDE.HPJ", 13, 8},
    {"buildtags", CreateHPJBuildtagsFromMetascript, "GUIDE.HPJ", 13, 8},
    {"config", CreateHPJConfigFromMetascript, "GUIDE.HPJ", 13, 8},
    {"bitmaps", CreateHPJBitmapsFromMetascript, "GUIDE.HPJ", 13, 8},
    {"alias", CreateHPJAliasFromMetascript, "GUIDE.HPJ", 13, 8},
    {"windows", CreateHPJWindowsFromMetascript, "GUIDE.HPJ", 13, 8},
    {"baggage", CreateHPJBaggageFromMetascript, "GUIDE.HPJ", 13, 8},
};
constexpr size_t kPassCount = std::size(kPasses);

const char* const kOutputs[] = {"GUIDE.RTF", "GUIDE.HHH", "GUIDE.HPJ"};

// A script that gives every pass something to write, over two files.
void WriteGuide() {
  WriteFile("guide.src",
            ".HPJOPT TITLE=Guide\n.HPJFILES extra.rtf\n.HPJMAP ids.h\n.HPJBTAG tag\n"
            ".HPJCONFIG BrowseButtons()\n.TOPIC intro\n.TITLE Introduction\nWelcome.\n"
            ".BOLD a;b\n.LINK next \" Next \"\n\n.INCLUDE part.src\n");
  WriteFile("part.src",
            ".TOPIC next\nMore text.\n.HPJBITMAP logo.bmp\n.HPJALIAS a=intro\n"
            ".HPJWIN main=\"Guide\"\n.HPJBAGGAGE data.bin\n");
}

// The three outputs as they stand.
std::vector<std::string> Outputs() {
  std::vector<std::string> files;
  for (const char* name : kOutputs) files.push_back(FileExists(name) ? ReadFile(name) : "<none>");
  return files;
}

void RemoveOutputs() {
  for (const char* name : kOutputs) std::remove(name);
}

class FaultTest : public FolderTest {
 protected:
  void SetUp() override {
    OUT = &out_name_;
    Header = &header_name_;
  }

  // Runs the passes before `pass`, each to its own output.
  void RunPassesBefore(size_t pass) {
    for (size_t i = 0; i < pass; ++i) ASSERT_EQ(kPasses[i].run("GUIDE.SRC", kPasses[i].output), -1) << i;
  }

  // The outputs after each pass of a build that nothing disturbs:
  // snapshots[k] holds them after the passes before k.
  std::vector<std::vector<std::string>> Snapshots() {
    RemoveOutputs();
    std::vector<std::vector<std::string>> snapshots{Outputs()};
    for (const Pass& pass : kPasses) {
      EXPECT_EQ(pass.run("GUIDE.SRC", pass.output), -1) << pass.name;
      snapshots.push_back(Outputs());
    }
    RemoveOutputs();
    return snapshots;
  }

  std::string out_name_ = "GUIDE.RTF";
  std::string header_name_ = "GUIDE.HHH";
};

TEST_F(FaultTest, AFullDiskInAnyPassShowsOneMessageAndKeepsTheEarlierFiles) {
  WriteGuide();
  auto snapshots = Snapshots();
  for (size_t k = 0; k < kPassCount; ++k) {
    platform.messages.clear();
    RemoveOutputs();
    RunPassesBefore(k);
    EXPECT_EQ(kPasses[k].run("GUIDE.SRC", "/dev/full"), 0) << kPasses[k].name;
    EXPECT_EQ(platform.Codes(), std::vector<unsigned>{kPasses[k].write_code}) << kPasses[k].name;
    EXPECT_EQ(platform.messages.at(0).subject, "/dev/full");
    EXPECT_EQ(Outputs(), snapshots[k]) << kPasses[k].name;
  }
}

TEST_F(FaultTest, AMissingOutputFolderFailsThePassAndCreatesNothing) {
  WriteGuide();
  for (const Pass& pass : kPasses) {
    platform.messages.clear();
    std::string output = std::string("missing/") + pass.output;
    EXPECT_EQ(pass.run("GUIDE.SRC", output), 0) << pass.name;
    EXPECT_EQ(platform.Codes(), std::vector<unsigned>{pass.create_code}) << pass.name;
    EXPECT_FALSE(FileExists("missing"));
  }
}

// What happens to a script file between two passes.
struct Disturbance {
  const char* name;
  const char* file;     // the file disturbed
  bool into_folder;     // replaced by a folder instead of removed
  const char* subject;  // what the message names
};

TEST_F(FaultTest, AScriptThatVanishesBetweenPassesFailsTheNextPass) {
  const Disturbance cases[] = {
      {"metascript removed", "guide.src", false, "GUIDE.SRC"},
      {"metascript turned into a folder", "guide.src", true, "GUIDE.SRC"},
      {"include removed", "part.src", false, "GUIDE.SRC:12: part.src"},
      {"include turned into a folder", "part.src", true, "GUIDE.SRC:12: part.src"},
  };
  WriteGuide();
  auto snapshots = Snapshots();
  for (const Disturbance& c : cases) {
    for (size_t k = 1; k < kPassCount; ++k) {
      WriteGuide();
      RemoveOutputs();
      platform.messages.clear();
      RunPassesBefore(k);
      std::filesystem::remove(c.file);
      if (c.into_folder) std::filesystem::create_directory(c.file);
      EXPECT_EQ(kPasses[k].run("GUIDE.SRC", kPasses[k].output), 0) << c.name << ", " << kPasses[k].name;
      EXPECT_EQ(platform.Codes(), std::vector<unsigned>{10}) << c.name << ", " << kPasses[k].name;
      EXPECT_EQ(platform.messages.at(0).subject, c.subject);
      // The earlier passes' files stay; the failing pass's own file holds
      // what it wrote before the include, and only the project file is
      // shared with earlier passes.
      std::vector<std::string> now = Outputs();
      for (size_t f = 0; f < 3; ++f) {
        bool own = std::string(kPasses[k].output) == kOutputs[f];
        if (!own) {
          EXPECT_EQ(now[f], snapshots[k][f]) << c.name << ", " << kPasses[k].name;
        } else if (snapshots[k][f] != "<none>") {
          EXPECT_EQ(now[f].substr(0, snapshots[k][f].size()), snapshots[k][f]) << kPasses[k].name;
        }
      }
      std::filesystem::remove_all(c.file);
    }
  }
}

TEST_F(FaultTest, AScriptChangedBetweenPassesIsReadAnew) {
  WriteGuide();
  ASSERT_EQ(CreateHelpFromMetascript("GUIDE.SRC", "GUIDE.RTF"), -1);
  WriteFile("part.src", ".TOPIC changed\n.TOPIC again\n.HPJBAGGAGE new.bin\n");
  ASSERT_EQ(CreateHeaderFromMetascript("GUIDE.SRC", "GUIDE.HHH"), -1);
  std::string header = ReadFile("GUIDE.HHH");
  EXPECT_NE(header.find("#define changed\t\t\t3\r\n#define again\t\t\t4\r\n"), std::string::npos);
  EXPECT_EQ(header.find("next"), std::string::npos);
  ASSERT_EQ(CreateHPJOptionsFromMetascript("GUIDE.SRC", "GUIDE.HPJ"), -1);
  ASSERT_EQ(CreateHPJBaggageFromMetascript("GUIDE.SRC", "GUIDE.HPJ"), -1);
  EXPECT_TRUE(ReadFile("GUIDE.HPJ").ends_with("[BAGGAGE]\r\nnew.bin\r\n"));
  EXPECT_TRUE(platform.messages.empty());
}

// Files a.src, f1.src, ... where each includes the next and the last
// includes `last_includes` (none when empty).
std::string ChainName(size_t i) {
  if (i == 0) return "a.src";
  std::string name = "f";
  return name.append(std::to_string(i)).append(".src");
}

void WriteChain(size_t length, const std::string& last_includes) {
  for (size_t i = 0; i < length; ++i) {
    std::string name = ChainName(i);
    std::string number = std::to_string(i);
    std::string text = ".TOPIC t";
    text.append(number).append("\ntext ").append(number).append("\n");
    if (i + 1 < length) {
      text.append(".INCLUDE ").append(ChainName(i + 1)).append("\n");
    } else if (!last_includes.empty()) {
      text.append(".INCLUDE ").append(last_includes).append("\n");
    }
    WriteFile(name, text);
  }
}

TEST_F(FaultTest, IncludeLoopsStopTheBuildWithOneMessage) {
  struct Loop {
    const char* name;
    size_t length;
    const char* back_to;
    const char* found_at;  // the include that closes the loop
  } loops[] = {{"a file that includes itself", 1, "A.SRC", "A.SRC:3: A.SRC"},
               {"two files", 2, "./a.src", "f1.src:3: ./a.src"},
               {"back to one of the first few included", 7, "f2.src", "f6.src:3: f2.src"},
               {"a hundred files", 100, "f50.src", "f99.src:3: f50.src"}};
  for (const Loop& loop : loops) {
    std::filesystem::remove("a.src");
    platform.messages.clear();
    WriteChain(loop.length, loop.back_to);
    EXPECT_EQ(MakeHelp("a"), 0) << loop.name;
    EXPECT_EQ(platform.Codes(), std::vector<unsigned>{17}) << loop.name;
    if (!platform.messages.empty()) EXPECT_EQ(platform.messages[0].subject, loop.found_at) << loop.name;
    // A failed build writes no output.
    EXPECT_FALSE(FileExists("A.RTF")) << loop.name;
    EXPECT_FALSE(FileExists("A.HHH")) << loop.name;
  }
}

// Runs MakeHelp on a thread whose stack is small, so that a build whose
// stack grew with the include chain would crash.
int MakeHelpOnASmallStack(const std::string& source) {
  struct Call {
    std::string source;
    int result = -1;
  } call{source};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 512 * 1024);
  pthread_t thread;
  auto run = [](void* argument) -> void* {
    auto* c = static_cast<Call*>(argument);
    c->result = MakeHelp(c->source);
    return nullptr;
  };
  if (pthread_create(&thread, &attributes, run, &call) != 0) return -2;
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
  return call.result;
}

TEST_F(FaultTest, AChainOfTenThousandIncludesIsBuiltOnASmallStack) {
  constexpr size_t kLength = 10000;
  WriteChain(kLength, "");
  EXPECT_EQ(MakeHelpOnASmallStack("a"), 1);
  EXPECT_TRUE(platform.messages.empty());
  std::string header = ReadFile("A.HHH");
  EXPECT_TRUE(header.ends_with("#define t9999\t\t\t10001\r\n"));
  std::string rtf = ReadFile("A.RTF");
  EXPECT_NE(rtf.find("text 9999\r\n\\page"), std::string::npos);
  EXPECT_TRUE(rtf.ends_with(Crlf(kClosingTopic)));

  // Closed into a loop at its end, the chain is reported once.
  WriteChain(kLength, "a.src");
  EXPECT_EQ(MakeHelpOnASmallStack("a"), 0);
  EXPECT_EQ(platform.Codes(), std::vector<unsigned>{17});
  EXPECT_EQ(platform.messages.at(0).subject, "f9999.src:3: a.src");
}

// An include of a pipe would wait for a writer in every pass, and one of a
// device like /dev/zero would read without end; neither is a script file.
TEST_F(FaultTest, AnIncludeOfAPipeOrADeviceCannotBeOpened) {
  ASSERT_EQ(::mkfifo("pipe.src", 0600), 0);
  const char* names[] = {"pipe.src", "/dev/zero", "/dev/null"};
  for (const char* name : names) {
    platform.messages.clear();
    WriteFile("a.src", std::string(".TOPIC a\n.INCLUDE ") + name + "\n");
    EXPECT_EQ(MakeHelp("a"), 0) << name;
    EXPECT_EQ(platform.Codes(), std::vector<unsigned>{10}) << name;
    EXPECT_EQ(platform.messages.at(0).subject, std::string("A.SRC:2: ") + name);
  }
}

// A build that reads what it writes would grow its topic file without end.
TEST_F(FaultTest, AnIncludeOfAnOutputIsRefusedAndKeepsTheOutputs) {
  WriteGuide();
  ASSERT_EQ(MakeHelp("guide"), 1);
  const std::vector<std::string> good = Outputs();
  const char* includes[] = {"GUIDE.RTF", "guide.rtf", "./GUIDE.HHH", "guide.hpj"};
  for (const char* include : includes) {
    platform.messages.clear();
    WriteFile("guide.src", std::string(".TOPIC a\ntext\n.INCLUDE ") + include + "\n");
    EXPECT_EQ(MakeHelp("guide"), 0) << include;
    EXPECT_EQ(platform.Codes(), std::vector<unsigned>{18}) << include;
    EXPECT_EQ(platform.messages.at(0).subject, std::string("GUIDE.SRC:3: ") + include);
    EXPECT_EQ(Outputs(), good) << include;
    EXPECT_EQ(TempFilesIn("."), std::vector<std::string>{}) << include;
  }
}

// Names and links by which an output is the metascript itself: the build
// stops before it opens anything for writing.
TEST_F(FaultTest, AMetascriptThatIsAnOutputIsRefusedUntouched) {
  struct Case {
    const char* name;
    const char* source;   // what MakeHelp is given
    const char* script;   // the metascript's file
    const char* link;     // an output made a link to it, if any
    bool symbolic;
  } cases[] = {
      {"the header's name", "notes.hhh", "NOTES.HHH", nullptr, false},
      {"the project file's name", "notes.hpj", "NOTES.HPJ", nullptr, false},
      {"a symbolic link as topic file", "guide", "guide.src", "GUIDE.RTF", true},
      {"a hard link as header", "guide", "guide.src", "GUIDE.HHH", false},
      {"a symbolic link as project file", "guide", "guide.src", "GUIDE.HPJ", true},
  };
  const std::string script = ".TOPIC a\nThe author's only copy.\n";
  for (const Case& c : cases) {
    platform.messages.clear();
    WriteFile(c.script, script);
    if (c.link != nullptr) {
      int made = c.symbolic ? ::symlink(c.script, c.link) : ::link(c.script, c.link);
      ASSERT_EQ(made, 0) << c.name;
    }
    EXPECT_EQ(MakeHelp(c.source), 0) << c.name;
    EXPECT_EQ(platform.Codes(), std::vector<unsigned>{14}) << c.name;
    EXPECT_EQ(ReadFile(c.script), script) << c.name;
    EXPECT_EQ(TempFilesIn("."), std::vector<std::string>{}) << c.name;
    std::filesystem::remove(c.script);
    if (c.link != nullptr) std::filesystem::remove(c.link);
  }
}

TEST_F(FaultTest, AFailedRebuildLeavesTheLastGoodOutputs) {
  WriteGuide();
  ASSERT_EQ(MakeHelp("guide"), 1);
  const std::vector<std::string> good = Outputs();
  struct Case {
    const char* name;
    const char* part;  // part.src now
    unsigned code;
  } cases[] = {
      {"a missing include", ".TOPIC next\n.INCLUDE missing.src\n", 10},
      {"an include loop", ".TOPIC next\n.INCLUDE guide.src\n", 17},
  };
  for (const Case& c : cases) {
    platform.messages.clear();
    WriteFile("part.src", c.part);
    EXPECT_EQ(MakeHelp("guide"), 0) << c.name;
    EXPECT_EQ(platform.Codes(), std::vector<unsigned>{c.code}) << c.name;
    EXPECT_EQ(Outputs(), good) << c.name;
    EXPECT_EQ(TempFilesIn("."), std::vector<std::string>{}) << c.name;
  }
}

// An output's place taken by something that is not a regular file.
TEST_F(FaultTest, AnOutputThatIsNotARegularFileIsRefusedUnopened) {
  WriteFile("guide.src", ".TOPIC a\ntext\n");
  struct Case {
    const char* name;
    const char* output;
    bool fifo;
    unsigned code;
  } cases[] = {
      {"a named pipe as topic file", "GUIDE.RTF", true, 11},
      {"a named pipe as project file", "GUIDE.HPJ", true, 13},
      {"a folder as header", "GUIDE.HHH", false, 12},
  };
  for (const Case& c : cases) {
    platform.messages.clear();
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(c.output, 0600), 0);
    } else {
      std::filesystem::create_directory(c.output);
    }
    EXPECT_EQ(MakeHelp("guide"), 0) << c.name;
    EXPECT_EQ(platform.Codes(), std::vector<unsigned>{c.code}) << c.name;
    EXPECT_EQ(platform.messages.at(0).subject, c.output) << c.name;
    EXPECT_EQ(TempFilesIn("."), std::vector<std::string>{}) << c.name;
    std::filesystem::remove(c.output);
  }
  // A symbolic link in an output's place is replaced, not written through.
  WriteFile("elsewhere.txt", "kept");
  ASSERT_EQ(::symlink("elsewhere.txt", "GUIDE.HHH"), 0);
  EXPECT_EQ(MakeHelp("guide"), 1);
  EXPECT_EQ(ReadFile("elsewhere.txt"), "kept");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("GUIDE.HHH")));
}

// A read that fails with EIO for one file from a given offset on, as a
// failing disk gives.
ino_t g_failing_inode = 0;
off_t g_failing_from = 0;

ssize_t FailingRead(int fd, void* bytes, size_t count, off_t offset) {
  struct stat info;
  if (::fstat(fd, &info) == 0 && info.st_ino == g_failing_inode && offset + static_cast<off_t>(count) > g_failing_from) {
    errno = EIO;
    return -1;
  }
  return ::pread(fd, bytes, count, offset);
}

class FailingReads {
 public:
  FailingReads(const std::string& file, off_t from) {
    struct stat info;
    ::stat(file.c_str(), &info);
    g_failing_inode = info.st_ino;
    g_failing_from = from;
    UseReadAt(FailingRead);
  }
  ~FailingReads() { UseReadAt(nullptr); }
};

TEST_F(FaultTest, AReadErrorFailsThePassNamingTheFile) {
  std::string large;
  while (large.size() < 600 * 1024) large += ".TOPIC t" + std::to_string(large.size()) + "\nText of it.\n";
  struct Case {
    const char* name;
    std::string guide;  // guide.src
    const char* failing;
    off_t from;
    const char* subject;
  } cases[] = {
      {"the metascript at its start", ".TOPIC a\ntext\n", "guide.src", 0, "GUIDE.SRC"},
      {"an include halfway", ".TOPIC a\n.INCLUDE part.src\n", "part.src", 8, "part.src"},
      {"a large metascript halfway", large, "guide.src", 300 * 1024, "GUIDE.SRC"},
  };
  for (const Case& c : cases) {
    WriteFile("guide.src", c.guide);
    WriteFile("part.src", ".TOPIC b\nmore text\n.HPJOPT x\n");
    platform.messages.clear();
    ASSERT_EQ(MakeHelp("guide"), 1) << c.name;
    const std::vector<std::string> good = Outputs();
    FailingReads failing(c.failing, c.from);
    EXPECT_EQ(MakeHelp("guide"), 0) << c.name;
    EXPECT_EQ(platform.Codes(), std::vector<unsigned>{10}) << c.name;
    EXPECT_EQ(platform.messages.at(0).subject, c.subject) << c.name;
    EXPECT_EQ(Outputs(), good) << c.name;
    // The header and project passes read for themselves, too.
    platform.messages.clear();
    EXPECT_EQ(CreateHeaderFromMetascript("GUIDE.SRC", "OTHER.HHH"), 0) << c.name;
    EXPECT_EQ(CreateHPJOptionsFromMetascript("GUIDE.SRC", "OTHER.HPJ"), 0) << c.name;
    EXPECT_EQ(platform.Codes(), (std::vector<unsigned>{10, 10})) << c.name;
  }
}

// The peak memory of a build of `source` in a child process, less the
// peak before it, in bytes.
long long BuildPeakGrowth(const std::string& source) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return -1;
  pid_t child = ::fork();
  if (child == 0) {
    struct rusage before, after;
    ::getrusage(RUSAGE_SELF, &before);
    int built = MakeHelp(source);
    ::getrusage(RUSAGE_SELF, &after);
    long long growth = built == 1 ? (after.ru_maxrss - before.ru_maxrss) * 1024LL : -1;
    (void)!::write(pipe_fds[1], &growth, sizeof growth);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  long long growth = -1;
  if (::read(pipe_fds[0], &growth, sizeof growth) != sizeof growth) growth = -1;
  ::close(pipe_fds[0]);
  ::waitpid(child, nullptr, 0);
  return growth;
}

TEST_F(FaultTest, AHugeProjectLineIsHeldOnceAtATime) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers keep freed memory back, which the peak counts";
#endif
  constexpr size_t kLine = size_t{64} << 20;
  {
    std::ofstream script("guide.src", std::ios::binary);
    script << ".TOPIC a\ntext\n.HPJOPT ";
    std::string piece(1 << 20, 'x');
    for (size_t i = 0; i < kLine / piece.size(); ++i) script << piece;
    script << "\n.HPJOPT short\n";
  }
  long long growth = BuildPeakGrowth("guide");
  ASSERT_GE(growth, 0);
  EXPECT_LT(growth, static_cast<long long>(kLine * 3 / 2)) << growth / (1 << 20) << " MB";
  // The line reached the project file whole.
  struct stat info;
  ASSERT_EQ(::stat("GUIDE.HPJ", &info), 0);
  EXPECT_GT(static_cast<size_t>(info.st_size), kLine);
}

// A pid that has ended: a child that exits at once.
pid_t EndedPid() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

TEST_F(FaultTest, ABuildRemovesOnlyTheTemporaryFilesOfEndedWriters) {
  WriteGuide();
  const std::string ended = std::to_string(EndedPid());
  const std::string running = std::to_string(::getppid());
  const std::string dead_writer = ".GUIDE.RTF." + ended + ".0.tmp";
  const std::string dead_header = ".GUIDE.HHH." + ended + ".3.tmp";
  const std::string live_writer = ".GUIDE.RTF." + running + ".0.tmp";
  const std::string locked = ".GUIDE.HPJ." + ended + ".1.tmp";  // its pid seen elsewhere
  const std::string not_ours = ".GUIDE.RTF.x" + ended + ".0.tmp";
  for (const std::string* name : {&dead_writer, &dead_header, &live_writer, &locked, &not_ours}) {
    WriteFile(*name, "left");
  }
  int lock = ::open(locked.c_str(), O_RDONLY);
  ASSERT_EQ(::flock(lock, LOCK_EX), 0);
  ASSERT_EQ(MakeHelp("guide"), 1);
  ::close(lock);
  std::vector<std::string> left = TempFilesIn(".");
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected = {live_writer, locked, not_ours};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

// ---------------------------------------------------------------------------
// A real full disk: a small tmpfs, where mounting one is allowed.

class Tmpfs {
 public:
  Tmpfs(const std::string& path, const std::string& size) : path_(path) {
    std::filesystem::create_directory(path);
    mounted_ = ::mount("tmpfs", path.c_str(), "tmpfs", 0, ("size=" + size).c_str()) == 0;
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  size_t free_bytes() const {
    struct statvfs info;
    if (::statvfs(path_.c_str(), &info) != 0) return 0;
    return static_cast<size_t>(info.f_bavail) * info.f_frsize;
  }

 private:
  std::string path_;
  bool mounted_ = false;
};

size_t Pages(size_t bytes) { return (bytes + 4095) / 4096 * 4096; }

TEST_F(FaultTest, AFilledDiskFailsTheBuildAtTheFileThatDoesNotFit) {
  Tmpfs disk(folder.path() + "/disk", "4m");
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  // About 300 KB of script with many topics and project lines, so that each
  // output takes several pages.
  std::string script;
  for (int i = 0; i < 2500; ++i) {
    script += ".TOPIC topic" + std::to_string(i) + "\nSome text of the topic, long enough.\n"
              ".HPJALIAS a" + std::to_string(i) + "=topic" + std::to_string(i) + "\n";
  }
  WriteFile("disk/guide.src", script);
  ASSERT_EQ(MakeHelp("disk/guide"), 1);
  const char* names[] = {"disk/GUIDE.RTF", "disk/GUIDE.HHH", "disk/GUIDE.HPJ"};
  const unsigned codes[] = {9, 15, 8};
  std::vector<std::string> complete;
  for (const char* name : names) complete.push_back(ReadFile(name));

  // The outputs of the good build stay in place: the files of the build
  // that fails are written beside them.
  for (size_t k = 0; k < 3; ++k) {
    platform.messages.clear();
    // Room for the files before this one and half of this one.
    size_t room = Pages(complete[k].size()) / 2;
    for (size_t i = 0; i < k; ++i) room += Pages(complete[i].size());
    std::string filler(disk.free_bytes() - room, 'f');
    WriteFile("disk/filler", filler);
    ASSERT_LE(disk.free_bytes(), room + 4096) << k;

    EXPECT_EQ(MakeHelp("disk/guide"), 0) << names[k];
    EXPECT_EQ(platform.Codes(), std::vector<unsigned>{codes[k]}) << names[k];
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ReadFile(names[i]), complete[i]) << names[i];
    EXPECT_EQ(ReadFile("disk/guide.src"), script);
    EXPECT_EQ(TempFilesIn("disk"), std::vector<std::string>{}) << names[k];
    std::remove("disk/filler");
  }
}

}  // namespace
