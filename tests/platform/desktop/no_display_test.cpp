// qlkshell started without a display says so and exits with 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktop/display_check.h"
#include "tests/support/test_folder.h"

namespace {

struct Result {
  int status = -1;
  std::string err;
};

// Runs qlkshell with `environment` changes, standard error kept.
Result RunShell(const std::string& environment) {
  TestFolder folder;
  std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment + " '" +
                        QLKSHELL_PROGRAM + "' </dev/null >/dev/null 2>err.txt";
  int raw = std::system(command.c_str());
  Result result;
  result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  result.err = ReadFile("err.txt");
  return result;
}

TEST(NoDisplay, WithoutAnyDisplayNamedTheShellSaysSoAndExitsWithOne) {
  Result result = RunShell("");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, std::string(kNoDisplayMessage) + "\n");
}

TEST(NoDisplay, ADisplayThatCannotBeOpenedEndsWithOneNotACrash) {
  Result result = RunShell("DISPLAY=:97 XAUTHORITY=/nonexistent");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("qlkshell: cannot open the display :97"), std::string::npos) << result.err;
}

}  // namespace
