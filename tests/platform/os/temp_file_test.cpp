#include "platform/os/temp_file.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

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
