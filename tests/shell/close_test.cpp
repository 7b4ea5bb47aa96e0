// Closing: the question, and what destruction releases.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "tests/shell/shell_test_support.h"

namespace {

struct CloseCase {
  std::string name;
  std::function<void(ScriptedInput&)> request;
  friend void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }
};

class CloseRequestTest : public ShellTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(CloseRequestTest, NoKeepsTheWindowAndYesEndsTheProgram) {
  Welcome();
  GetParam().request(script);
  script.Do("asked", [](WindowSystem& s) {
    HWND box = s.TopMessageBox();
    return box != nullptr && box->text() == kQuitText && box->caption() == "Quillmark v3.1" &&
           box->box_flags() == (MB_YESNO | MB_ICONQUESTION) && box->owner() == MainWindow;
  });
  script.Answer(IDNO).Do("still running", [](WindowSystem& s) {
    return s.IsWindow(MainWindow) && s.ActiveWindow() == MainWindow && MainWindow->enabled();
  });
  script.Do("nothing else happened", [this](WindowSystem&) {
    return platform.calls == std::vector<std::string>{"message", "message"};
  });
  GetParam().request(script);
  script.Answer(IDYES);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(MessageLines(), (std::vector<std::string>{"WELCOME!", kQuitText, kQuitText}));
  EXPECT_EQ(platform.helps.size(), 3u);
  EXPECT_EQ(view.With("destroyed"), (std::vector<std::string>{"destroyed Quillmark v3.1"}));
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CloseRequestTest,
    ::testing::Values(CloseCase{"ExitButton", [](ScriptedInput& s) { s.Press(1107); }},
                      CloseCase{"CloseButton", [](ScriptedInput& s) { s.Close(); }},
                      CloseCase{"CloseItem", [](ScriptedInput& s) { s.Choose(SC_CLOSE); }}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return info.param.name; });

struct ReleaseCase {
  std::string name;
  bool set;
  std::string help;      // the [Help File] HELP setting
  std::string released;  // the first file released
  friend void PrintTo(const ReleaseCase& c, std::ostream* os) { *os << c.name; }
};

class ReleaseTest : public ShellTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseTest, DestructionReleasesTheThreeHelpFilesInOrder) {
  if (GetParam().set) SetSetting("Help File", "HELP", GetParam().help);
  Welcome();
  ExitYes();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform.calls, (std::vector<std::string>{"message", "message", "help", "help", "help"}));
  ASSERT_EQ(platform.helps.size(), 3u);
  std::vector<std::string> files;
  for (const auto& help : platform.helps) {
    files.push_back(help.file);
    EXPECT_EQ(help.command, HELP_QUIT);
    EXPECT_EQ(help.owner, MainWindow);
  }
  EXPECT_EQ(files, (std::vector<std::string>{GetParam().released, "quilmk31.hlp", "qlkshell.hlp"}));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ReleaseTest,
    ::testing::Values(ReleaseCase{"Missing", false, "", ""},
                      ReleaseCase{"Set", true, "/home/author/guide.hlp", "/home/author/guide.hlp"},
                      ReleaseCase{"CutTo149", true, "/" + std::string(199, 'h'),
                                  "/" + std::string(148, 'h')}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

// View Help shows a name of up to 249 characters whole (a longer one it
// refuses); the release at the end takes 149 of it.
TEST_F(ShellTest, ViewHelpReadsUpTo249Characters) {
  SetSetting("Help File", "HELP", std::string(249, 'v'));
  Welcome();
  script.Press(1103);
  ExitYes();
  Run();
  ASSERT_EQ(platform.helps.size(), 4u);
  EXPECT_EQ(platform.helps[0].file, std::string(249, 'v'));
  EXPECT_EQ(platform.helps[1].file, std::string(149, 'v'));
}

}  // namespace
