// The road in the shell window: Compile RTF, then Help Compiler, which
// starts the real help compiler (the build tree's hcp, found on PATH as the
// shell finds it for "hcp.exe"), minimised and not waited for; the help
// file and the error file then stand beside the metascript.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/os/files.h"
#include "shell/settings.h"
#include "tests/platform/desktop/shell_driver.h"

namespace {

constexpr char kMetascript[] =
    ".HPJOPT TITLE=Road Test\n"
    ".TOPIC intro\n"
    ".TITLE Welcome\n"
    "This help file was built by the Help Compiler button.\n"
    "\n"
    ".LINK usage \"How to use it\"\n"
    ".TOPIC usage\n"
    "Press the buttons.\n";

// The build tree's app/ first on PATH while the test runs.
class PathWithHcp {
 public:
  PathWithHcp() {
    if (const char* path = std::getenv("PATH")) saved_ = path;
    std::string path = std::string(QUILLMARK_BINARY_DIR) + "/app:" + saved_.value_or("/usr/bin:/bin");
    ::setenv("PATH", path.c_str(), 1);
  }
  ~PathWithHcp() {
    if (saved_) {
      ::setenv("PATH", saved_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
  }

 private:
  std::optional<std::string> saved_;
};

// The file `name` as found without regard to case, once it is there whole:
// the help compiler writes each under a temporary name and renames it.
bool Written(const std::string& name) { return FileExists(ResolveName(name)); }

TEST(HelpCompilerButton, WritesTheHelpFileAndTheErrorFileBesideTheMetascript) {
  PathWithHcp path;
  ShellDriver driver(ShellDriver::Programs::Started);
  WriteFile("guide.src", kMetascript);
  WriteIni("guide", "notepad.exe");
  DismissWelcome(driver)
      .Then("press Compile RTF", ClickMainButton(driver, 1100))
      .Then("see the success message", AnswerBox(driver, IDOK))
      .Then("press Help Compiler", ClickMainButton(driver, 1101))
      .Then("the help file and the error file appear", [] {
        return Written("guide.hlp") && Written("guide.err") &&
               ReadFile(ResolveName("guide.err")).find("written") != std::string::npos;
      });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);

  std::string help = ReadFile(ResolveName("guide.hlp"));
  ASSERT_GE(help.size(), 4u);
  EXPECT_EQ(help.substr(0, 4), std::string("\x3F\x5F\x03\x00", 4)) << "a help file's magic number";
  EXPECT_EQ(ResolveName("guide.hlp"), "GUIDE.HLP");
  std::string log = ReadFile(ResolveName("guide.err"));
  EXPECT_NE(log.find("0 errors"), std::string::npos) << log;
}

}  // namespace
