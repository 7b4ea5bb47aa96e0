// The About box: opened from the button, ended with 1 however it ends.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "shell/about_box.h"
#include "tests/shell/shell_test_support.h"

namespace {

struct AboutCase {
  std::string name;
  std::function<void(ScriptedInput&)> end;
  friend void PrintTo(const AboutCase& c, std::ostream* os) { *os << c.name; }
};

class AboutBoxTest : public ShellTest, public ::testing::WithParamInterface<AboutCase> {};

TEST_P(AboutBoxTest, EndsWithOne) {
  Welcome();
  script.Press(1106).Do("about open", [](WindowSystem& s) {
    HWND about = s.ActiveWindow();
    if (about == nullptr) return false;
    EXPECT_EQ(about->caption(), "About Quillmark v3.1");
    EXPECT_EQ(about->owner(), MainWindow);
    // System-modal, and its OK button has the focus.
    EXPECT_FALSE(s.UserPressButton(MainWindow, 1100));
    EXPECT_EQ(s.GetFocus(), s.GetDlgItem(about, IDOK));
    return about->kind() == WindowKind::Dialog;
  });
  GetParam().end(script);
  ExitYes();
  Run();
  EXPECT_EQ(view.With("modal"), (std::vector<std::string>{"modal About Quillmark v3.1",
                                                          "modal end About Quillmark v3.1 1"}));
  EXPECT_EQ(system.LiveProcInstances(), 0);
  EXPECT_EQ(MessageLines(), (std::vector<std::string>{"WELCOME!", kQuitText}));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, AboutBoxTest,
    ::testing::Values(AboutCase{"Ok", [](ScriptedInput& s) { s.Press(IDOK); }},
                      AboutCase{"Enter", [](ScriptedInput& s) { s.Key(UserKey::Enter); }},
                      AboutCase{"Escape", [](ScriptedInput& s) { s.Key(UserKey::Escape); }},
                      AboutCase{"Close", [](ScriptedInput& s) { s.Close(); }}),
    [](const ::testing::TestParamInfo<AboutCase>& info) { return info.param.name; });

TEST_F(ShellTest, TheAboutBoxShowsTheIconTwice) {
  Welcome();
  script.Press(1106).Do("icons", [](WindowSystem& s) {
    int icons = 0;
    if (s.ActiveWindow() == nullptr) return false;
    for (HWND control : s.ActiveWindow()->children()) {
      const ControlTemplate* t = control->control_template();
      if ((t->style & SS_TYPEMASK) == SS_ICON && control->text() == "qlk25k") ++icons;
    }
    return icons == 2;
  });
  script.Press(IDOK);
  ExitYes();
  Run();
}

TEST(AboutDialogProcTest, AnswersOnlyItsMessages) {
  // Other commands and messages are left to the dialog manager.
  EXPECT_EQ(ABOUTDLGPROC(nullptr, WM_INITDIALOG, 0, 0), TRUE);
  EXPECT_EQ(ABOUTDLGPROC(nullptr, WM_COMMAND, 3, 0), FALSE);
  EXPECT_EQ(ABOUTDLGPROC(nullptr, WM_CLOSE, 0, 0), FALSE);
  EXPECT_EQ(ABOUTDLGPROC(nullptr, WM_USER, 0, 0), FALSE);
}

}  // namespace
