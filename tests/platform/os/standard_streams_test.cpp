#include "platform/os/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/test_folder.h"

namespace {

using StandardStreamsTest = FolderTest;

// In a child whose standard input and error are closed: a file opened
// after start-up must not take descriptor 2, where messages go.
TEST_F(StandardStreamsTest, AFileNeverTakesTheDescriptorOfStandardError) {
  WriteFile("guide.src", ".TOPIC a\n");
  for (bool prepared : {false, true}) {
    pid_t child = ::fork();
    if (child == 0) {
      ::close(0);
      ::close(2);
      if (prepared) OpenStandardStreams();
      // The metascript, then the topic file, as a build opens them.
      int script = ::open("guide.src", O_RDONLY);
      int file = ::open("topic.rtf", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      (void)!::write(2, "an error message", 16);
      struct stat info;
      bool kept_apart = script > 2 && file > 2 && ::fstat(2, &info) == 0 && S_ISCHR(info.st_mode);
      ::_exit(kept_apart ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status) == 0, prepared);
    EXPECT_EQ(ReadFile("topic.rtf").empty(), prepared);
  }
}

}  // namespace
