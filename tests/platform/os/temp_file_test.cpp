#include "platform/os/temp_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "tests/support/test_folder.h"

namespace {

using TempFileTest = FolderTest;

TEST_F(TempFileTest, TakesItsNameInOneRenameOrLeavesTheOldFile) {
  WriteFile("GUIDE.RTF", "old");
  {
    TempFile kept;
    ASSERT_TRUE(kept.Create(folder.path() + "/GUIDE.RTF", 0644));
    ASSERT_EQ(::write(kept.fd(), "new", 3), 3);
    EXPECT_EQ(ReadFile("GUIDE.RTF"), "old");
    EXPECT_TRUE(kept.Commit());
  }
  EXPECT_EQ(ReadFile("GUIDE.RTF"), "new");
  {
    TempFile dropped;
    ASSERT_TRUE(dropped.Create(folder.path() + "/GUIDE.RTF", 0644));
    ASSERT_EQ(::write(dropped.fd(), "half", 4), 4);
  }
  EXPECT_EQ(ReadFile("GUIDE.RTF"), "new");
  EXPECT_EQ(TempFilesIn("."), std::vector<std::string>{});
}

// A final name of 255 bytes, the most a folder entry holds, still gets a
// temporary file, and a dead writer's file for it is found again.
TEST_F(TempFileTest, AFinalNameAsLongAsAnEntryAllowsCanBeWritten) {
  const std::string name = std::string(251, 'Q') + ".RTF";
  TempFile file;
  ASSERT_TRUE(file.Create(folder.path() + "/" + name, 0644)) << std::strerror(errno);
  ASSERT_EQ(::write(file.fd(), "new", 3), 3);
  // The same name with the pid of a writer that no longer runs.
  std::string dead = file.path();
  std::string pid = "." + std::to_string(::getpid()) + ".";
  dead.replace(dead.rfind(pid), pid.size(), ".999999999.");
  WriteFile(dead, "left by a dead writer");
  EXPECT_TRUE(file.Commit());
  EXPECT_EQ(ReadFile(name), "new");
  RemoveDeadTempFiles(folder.path() + "/" + name);
  EXPECT_EQ(TempFilesIn("."), std::vector<std::string>{});
}

// A signal that ends the process removes its temporary files first, and
// the process still ends by that signal.
TEST_F(TempFileTest, ASignalRemovesTheTemporaryFiles) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    pid_t child = ::fork();
    if (child == 0) {
      RemoveTempFilesOnSignals();
      TempFile first, second;
      if (!first.Create("GUIDE.RTF", 0644) || !second.Create("GUIDE.HPJ", 0644)) ::_exit(3);
      ::raise(signal);
      ::_exit(4);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << signal;
    EXPECT_EQ(WTERMSIG(status), signal);
    EXPECT_EQ(TempFilesIn("."), std::vector<std::string>{}) << signal;
  }
}

}  // namespace
