// Compile RTF: the metascript named in the settings, and the two results.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "tests/shell/shell_test_support.h"

namespace {

struct CompileCase {
  std::string name;
  std::string qlk;  // the [Quillmark] QLK setting; empty: not set
  bool with_metascript;
  std::vector<unsigned> codes;  // the string-table texts of the boxes; 0: welcome, question
  std::vector<UINT> icons;
  friend void PrintTo(const CompileCase& c, std::ostream* os) { *os << c.name; }
};

class CompileButtonTest : public ShellTest, public ::testing::WithParamInterface<CompileCase> {};

TEST_P(CompileButtonTest, ShowsTheOutcome) {
  const CompileCase& c = GetParam();
  if (!c.qlk.empty()) SetSetting("Quillmark", "QLK", c.qlk);
  if (c.with_metascript) {
    for (const char* name : {"guide.src", "reference.src"}) {
      WriteFile(name, ReadFile(std::string(QUILLMARK_SOURCE_DIR) + "/examples/" + name));
    }
  }
  Welcome();
  script.Press(1100);
  for (size_t i = 2; i < c.codes.size(); ++i) script.Answer(IDOK);  // the build's boxes
  ExitYes();
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(platform.Codes(), c.codes);
  std::vector<UINT> icons;
  for (const auto& message : platform.messages) {
    icons.push_back(message.flags);
    EXPECT_EQ(message.owner, MainWindow);
    EXPECT_EQ(message.caption, "Quillmark v3.1");
  }
  EXPECT_EQ(icons, c.icons);
  EXPECT_EQ(FileExists("GUIDE.RTF"), c.with_metascript);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, CompileButtonTest,
    ::testing::Values(
        // Nothing configured: the build asks to configure, and so does the command.
        CompileCase{"NotConfigured", "", false, {0, 2, 2, 0},
                    {MB_ICONINFORMATION, MB_ICONSTOP, MB_ICONSTOP, MB_YESNO | MB_ICONQUESTION}},
        CompileCase{"MissingMetascript", "missing.src", false, {0, 10, 2, 0},
                    {MB_ICONINFORMATION, MB_ICONSTOP, MB_ICONSTOP, MB_YESNO | MB_ICONQUESTION}},
        CompileCase{"Success", "guide.src", true, {0, 16, 0},
                    {MB_ICONINFORMATION, MB_ICONINFORMATION, MB_YESNO | MB_ICONQUESTION}}),
    [](const ::testing::TestParamInfo<CompileCase>& info) { return info.param.name; });

TEST_F(ShellTest, TheBuildHoldsTheWaitCursorAndTheCapture) {
  SetSetting("Quillmark", "QLK", "missing.src");
  Welcome();
  script.Press(1100)
      .Do("wait cursor during the build's message", [](WindowSystem& s) {
        return s.cursor() == IDC_WAIT && s.capture() == MainWindow;
      })
      .Answer(IDOK)
      .Do("released for the command's message", [](WindowSystem& s) {
        return s.cursor() == IDC_ARROW && s.capture() == nullptr;
      })
      .Answer(IDOK);
  ExitYes();
  Run();
  std::vector<std::string> expected{"capture on", "cursor wait", "cursor arrow", "capture off"};
  std::vector<std::string> seen;
  for (const std::string& event : view.events) {
    if (event.rfind("cursor", 0) == 0 || event.rfind("capture", 0) == 0) seen.push_back(event);
  }
  EXPECT_EQ(seen, expected);
}

}  // namespace
