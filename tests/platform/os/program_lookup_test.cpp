// Which program a command line of the original platform starts: "hcp.exe"
// is an hcp.exe on PATH (a wrapper put there on purpose), else the hcp
// beside the running program (the build tree's or the installation's),
// else an hcp on PATH. And View Help finds the help file without regard to
// case.
#include "platform/os/process.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/os/paths.h"
#include "tests/support/test_folder.h"

namespace {

// Each test gets a folder with bin/ (alone on PATH but for the system's
// folders) and app/, where start_program runs from; the fake programs write
// their own path and arguments to ran.txt.
class ProgramLookupTest : public ::testing::Test {
 protected:
  ProgramLookupTest() {
    if (const char* path = std::getenv("PATH")) saved_path_ = path;
    ::mkdir((folder_.path() + "/bin").c_str(), 0755);
    ::mkdir((folder_.path() + "/app").c_str(), 0755);
    ::setenv("PATH", (folder_.path() + "/bin:/usr/bin:/bin").c_str(), 1);
  }
  ~ProgramLookupTest() override {
    if (saved_path_) {
      ::setenv("PATH", saved_path_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

  std::string Path(const std::string& name) const { return folder_.path() + "/" + name; }

  void WriteFake(const std::string& name) {
    WriteFile(Path(name), "#!/bin/sh\necho \"$0 $*\" > '" + Path("ran.txt") + ".new'\nmv '" +
                              Path("ran.txt") + ".new' '" + Path("ran.txt") + "'\n");
    ::chmod(Path(name).c_str(), 0755);
  }

  // Runs start_program from app/ on `command_line`; what ran, or "" when
  // nothing did within a few seconds.
  std::string RunFromApp(const std::string& command_line) {
    return RunCopyInApp(START_PROGRAM, command_line, folder_.path());
  }

  // Runs a copy of `original` in app/ with the one argument, in the folder
  // `directory`; what it started, as RunFromApp.
  std::string RunCopyInApp(const std::string& original, const std::string& argument,
                           const std::string& directory) {
    std::string program = Path("app/" + original.substr(original.rfind('/') + 1));
    WriteFile(program, ReadFile(original));
    ::chmod(program.c_str(), 0755);
    pid_t child = ::fork();
    if (child == 0) {
      if (::chdir(directory.c_str()) != 0) ::_exit(126);
      ::execl(program.c_str(), program.c_str(), argument.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "";
    for (int i = 0; i < 500 && !FileExists(Path("ran.txt")); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string ran = FileExists(Path("ran.txt")) ? ReadFile(Path("ran.txt")) : "";
    return ran.substr(0, ran.find('\n'));
  }

  TestFolder folder_;

 private:
  std::optional<std::string> saved_path_;
};

TEST_F(ProgramLookupTest, HcpExeIsAWrapperOnPathThenTheHcpBesideTheProgramThenOneOnPath) {
  struct Case {
    const char* name;
    std::vector<std::string> fakes;
    std::string ran;  // relative to the folder
  } cases[] = {
      {"a wrapper comes first", {"bin/hcp.exe", "app/hcp", "bin/hcp"}, "bin/hcp.exe"},
      {"then the companion", {"app/hcp", "bin/hcp"}, "app/hcp"},
      {"then PATH", {"bin/hcp"}, "bin/hcp"},
  };
  for (const Case& c : cases) {
    for (const char* name : {"bin/hcp.exe", "app/hcp", "bin/hcp", "ran.txt"}) ::unlink(Path(name).c_str());
    for (const std::string& fake : c.fakes) WriteFake(fake);
    EXPECT_EQ(RunFromApp("hcp.exe GUIDE.hpj"), Path(c.ran) + " GUIDE.hpj") << c.name;
  }
}

TEST_F(ProgramLookupTest, OnlyTheProgramsInstalledWithQuillmarkAreLookedForBesideIt) {
  WriteFake("app/tool");
  EXPECT_EQ(RunFromApp("tool.exe x"), "");
  EXPECT_FALSE(FileExists(Path("ran.txt")));
}

TEST(RunningProgramFolder, IsTheFolderOfTheTestProgram) {
  char expected[PATH_MAX];
  ASSERT_NE(::realpath(QUILLMARK_BINARY_DIR "/tests", expected), nullptr);
  EXPECT_EQ(RunningProgramFolder(), expected);
}

class HelpFileLookupTest : public ProgramLookupTest {};

TEST_F(HelpFileLookupTest, TheViewerIsGivenTheHelpFileAsSpelledOnDisk) {
  WriteFake("bin/winhlp32");
  WriteFile(Path("docs/GUIDE.HLP"), "");
  struct Case {
    std::string asked;
    std::string shown;
  } cases[] = {
      {Path("docs/guide.hlp"), Path("docs/GUIDE.HLP")},
      {Path("DOCS/Guide.Hlp"), Path("docs/GUIDE.HLP")},
      {Path("docs/missing.hlp"), Path("docs/missing.hlp")},  // left to the viewer
  };
  for (const Case& c : cases) {
    ::unlink(Path("ran.txt").c_str());
    ASSERT_EQ(ShowHelpFile(c.asked, HELP_INDEX), TRUE);
    for (int i = 0; i < 500 && !FileExists(Path("ran.txt")); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ReadFile(Path("ran.txt")), Path("bin/winhlp32") + " " + c.shown + "\n") << c.asked;
    ShowHelpFile(c.asked, HELP_QUIT);
  }
}

// A name without a folder: the current folder first, then share/quillmark/
// beside the program's folder, each without regard to case.
TEST_F(HelpFileLookupTest, ANameAloneIsLookedForInTheCurrentFolderThenBesideTheProgram) {
  WriteFake("bin/winhlp32");
  char real[PATH_MAX];
  ASSERT_NE(::realpath(folder_.path().c_str(), real), nullptr);
  const std::string root = real;
  ::mkdir(Path("work").c_str(), 0755);
  ::mkdir(Path("share").c_str(), 0755);
  ::mkdir(Path("share/quillmark").c_str(), 0755);
  struct Case {
    const char* name;
    std::vector<std::string> files;  // relative to the folder
    std::string asked;
    std::string shown;
  } cases[] = {
      {"installed only", {"share/quillmark/QUILMK31.HLP"}, "quilmk31.hlp",
       root + "/share/quillmark/QUILMK31.HLP"},
      {"the current folder comes first", {"share/quillmark/quilmk31.hlp", "work/Quilmk31.hlp"},
       "quilmk31.hlp", root + "/work/Quilmk31.hlp"},
      {"a name with a folder is not looked for beside the program",
       {"share/quillmark/quilmk31.hlp"}, "docs/quilmk31.hlp", "docs/quilmk31.hlp"},
      {"found nowhere: left to the viewer", {"share/quillmark/quilmk31.hlp"}, "qlkshell.hlp",
       "qlkshell.hlp"},
  };
  for (const Case& c : cases) {
    for (const char* name : {"share/quillmark/QUILMK31.HLP", "share/quillmark/quilmk31.hlp",
                             "work/Quilmk31.hlp", "ran.txt"}) {
      ::unlink(Path(name).c_str());
    }
    for (const std::string& file : c.files) WriteFile(Path(file), "");
    EXPECT_EQ(RunCopyInApp(SHOW_HELP_FILE, c.asked, Path("work")), Path("bin/winhlp32") + " " + c.shown)
        << c.name;
  }
}

TEST(HelpFileFolders, AreTheCurrentFolderThenTheShareFolderBesideTheProgramsFolder) {
  char build[PATH_MAX];
  ASSERT_NE(::realpath(QUILLMARK_BINARY_DIR, build), nullptr);
  // This test program runs in <build>/tests, one below the build's share/.
  const std::string installed = std::string(build) + "/share/quillmark";
  EXPECT_EQ(HelpFileFolders(), (std::vector<std::string>{CurrentDirectory(), installed}));
  // Run from that folder, it is listed once.
  std::filesystem::create_directories(installed);
  const std::string saved = CurrentDirectory();
  ASSERT_EQ(::chdir(installed.c_str()), 0);
  EXPECT_EQ(HelpFileFolders(), std::vector<std::string>{installed});
  ASSERT_EQ(::chdir(saved.c_str()), 0);
}

}  // namespace
