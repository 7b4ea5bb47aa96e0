// Message boxes in the model, and the platform that routes them there.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "platform/window_system/recording_platform.h"
#include "platform/window_system/window_system_platform.h"
#include "tests/platform/window_system/window_test_support.h"

namespace {

struct AnswerCase {
  std::string name;
  UINT flags;
  std::function<void(ScriptedInput&)> steps;
  int result;
  friend void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.name; }
};

class MessageBoxAnswerTest : public WindowModelTest,
                             public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(MessageBoxAnswerTest, ReturnsTheButtonTheUserChose) {
  GetParam().steps(script);
  EXPECT_EQ(system.RunMessageBox(nullptr, "Question?", "Caption", GetParam().flags),
            GetParam().result);
  EXPECT_EQ(view.With("box"), (std::vector<std::string>{"box Question?",
                                                   "box closed " + std::to_string(GetParam().result)}));
}

ScriptedInput& Refused(ScriptedInput& s, std::function<bool(WindowSystem&)> input) {
  return s.Do("refused", [input](WindowSystem& system) { return !input(system); });
}

INSTANTIATE_TEST_SUITE_P(
    Answers, MessageBoxAnswerTest,
    ::testing::Values(
        AnswerCase{"Ok", MB_OK | MB_ICONINFORMATION, [](ScriptedInput& s) { s.Answer(IDOK); }, IDOK},
        AnswerCase{"Yes", MB_YESNO | MB_ICONQUESTION, [](ScriptedInput& s) { s.Answer(IDYES); }, IDYES},
        AnswerCase{"No", MB_YESNO | MB_ICONQUESTION, [](ScriptedInput& s) { s.Answer(IDNO); }, IDNO},
        AnswerCase{"EnterOnOk", MB_OK, [](ScriptedInput& s) { s.Key(UserKey::Enter); }, IDOK},
        AnswerCase{"EnterOnYesNo", MB_YESNO, [](ScriptedInput& s) { s.Key(UserKey::Enter); }, IDYES},
        AnswerCase{"TabEnterOnYesNo", MB_YESNO,
                   [](ScriptedInput& s) { s.Key(UserKey::Tab).Key(UserKey::Enter); }, IDNO},
        AnswerCase{"EscapeOnOk", MB_OK, [](ScriptedInput& s) { s.Key(UserKey::Escape); }, IDOK},
        // Esc means nothing to a Yes/No box: the answer that follows counts.
        AnswerCase{"EscapeOnYesNo", MB_YESNO,
                   [](ScriptedInput& s) { s.Key(UserKey::Escape).Answer(IDNO); }, IDNO},
        AnswerCase{"CloseOnOk", MB_OK, [](ScriptedInput& s) { s.Close(); }, IDOK},
        AnswerCase{"ButtonOnOk", MB_OK, [](ScriptedInput& s) { s.Press(IDOK); }, IDOK},
        AnswerCase{"NotOffered", MB_YESNO,
                   [](ScriptedInput& s) {
                     Refused(s, [](WindowSystem& w) { return w.UserAnswerMessageBox(IDOK); });
                     Refused(s, [](WindowSystem& w) { return w.UserClose(w.TopMessageBox()); });
                     s.Answer(IDYES);
                   },
                   IDYES}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST_F(WindowTest, ABoxDisablesItsOwnerWhileItIsOpen) {
  HWND main = MakeMain();
  ASSERT_NE(main, nullptr);
  script.Do("owner disabled", [main](WindowSystem& s) {
    HWND box = s.TopMessageBox();
    return box != nullptr && box->owner() == main && s.ActiveWindow() == box && !main->enabled() &&
           !s.UserPressButton(main, 1100);
  });
  script.Answer(IDOK);
  system.RunMessageBox(main, "Text\nsecond line", "Caption", MB_OK | MB_ICONSTOP);
  EXPECT_TRUE(main->enabled());
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_EQ(system.TopMessageBox(), nullptr);
  EXPECT_EQ(view.With("enabled"), (std::vector<std::string>{"enabled Quillmark v3.1 0",
                                                            "enabled Quillmark v3.1 1"}));
}

TEST_F(WindowModelTest, TheButtonsOfABox) {
  EXPECT_EQ(MessageBoxButtons(MB_OK | MB_ICONINFORMATION), (std::vector<int>{IDOK}));
  EXPECT_EQ(MessageBoxButtons(MB_YESNO | MB_ICONQUESTION), (std::vector<int>{IDYES, IDNO}));
}

TEST_F(WindowModelTest, AnswerWithoutABoxIsRefused) {
  EXPECT_FALSE(system.UserAnswerMessageBox(IDOK));
}

class WindowSystemPlatformTest : public WindowModelTest {
 protected:
  RecordingPlatform programs;
  WindowSystemPlatform desktop{system, &programs};
  ScopedPlatform use_desktop{desktop};
};

TEST_F(WindowSystemPlatformTest, MessageBoxesBecomeModelBoxes) {
  script.Answer(IDNO);
  EXPECT_EQ(MessageBox(nullptr, "Quit?", "Caption", MB_YESNO | MB_ICONQUESTION, "subject"), IDNO);
  ASSERT_EQ(view.boxes.size(), 1u);
  EXPECT_TRUE(programs.messages.empty());
  EXPECT_EQ(view.events.front(), "box Quit?");
}

TEST_F(WindowSystemPlatformTest, ProgramsAndHelpGoToTheGivenPlatform) {
  WinExec("hcp.exe guide.hpj", SW_SHOWMINIMIZED);
  WinHelp(nullptr, "guide.hlp", HELP_INDEX, 0);
  ASSERT_EQ(programs.execs.size(), 1u);
  EXPECT_EQ(programs.execs[0].command_line, "hcp.exe guide.hpj");
  EXPECT_EQ(programs.execs[0].show, SW_SHOWMINIMIZED);
  ASSERT_EQ(programs.helps.size(), 1u);
  EXPECT_EQ(programs.helps[0].file, "guide.hlp");
}

TEST_F(WindowSystemPlatformTest, TheCursorAndTheCaptureReachTheViews) {
  HCURSOR previous = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  SetCapture(nullptr);
  EXPECT_EQ(system.cursor(), IDC_WAIT);
  SetCursor(previous);
  ReleaseCapture();
  EXPECT_EQ(system.cursor(), IDC_ARROW);
  EXPECT_EQ(view.events, (std::vector<std::string>{"cursor wait", "capture off", "cursor arrow",
                                                   "capture off"}));
  EXPECT_EQ(programs.calls, (std::vector<std::string>{"cursor", "capture", "cursor", "release"}));
}

}  // namespace
