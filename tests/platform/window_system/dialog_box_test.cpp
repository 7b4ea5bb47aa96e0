// Modal dialogs: their loop, their owner, their keys and their fields.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "tests/platform/window_system/window_test_support.h"

namespace {

HWND Focus(WindowSystem& system) { return system.GetFocus(); }

bool FocusIs(WindowSystem& system, int id) {
  HWND focus = Focus(system);
  return focus != nullptr && focus->kind() == WindowKind::Control && focus->id() == id;
}

TEST_F(WindowTest, ADialogRunsUntilEndDialogWithItsOwnerDisabled) {
  HWND main = MakeMain();
  ASSERT_NE(main, nullptr);
  script.Do("dialog running", [main](WindowSystem& s) {
    HWND dialog = s.ActiveWindow();
    if (dialog == nullptr) return false;
    EXPECT_EQ(dialog->kind(), WindowKind::Dialog);
    EXPECT_EQ(dialog->owner(), main);
    EXPECT_EQ(dialog->caption(), "Configuration");
    EXPECT_TRUE(dialog->visible());
    EXPECT_FALSE(main->enabled());
    EXPECT_FALSE(s.UserPressButton(main, 1100));
    return FocusIs(s, 101);  // the first tab stop
  });
  script.Press(IDOK);
  EXPECT_EQ(system.DialogBox(nullptr, "Config", main, TestDialogProc), IDOK);
  EXPECT_TRUE(main->enabled());
  EXPECT_EQ(system.ActiveWindow(), main);
  EXPECT_EQ(system.Windows(), (std::vector<HWND>{main}));
  EXPECT_EQ(view.With("modal"), (std::vector<std::string>{"modal Configuration",
                                                          "modal end Configuration 1"}));
  EXPECT_EQ(view.events.back(), "destroyed Configuration");
}

TEST_F(WindowTest, InitDialogAnsweringFalseLeavesTheFocusAlone) {
  procedures.init_dialog_result = FALSE;
  script.Do("no focus", [](WindowSystem& s) { return Focus(s) == s.ActiveWindow(); }).Key(UserKey::Escape);
  EXPECT_EQ(system.DialogBox(nullptr, "Config", nullptr, TestDialogProc), IDCANCEL);
}

struct EndCase {
  std::string name;
  std::function<void(ScriptedInput&)> steps;
  int result;
  friend void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }
};

class DialogEndTest : public WindowTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(DialogEndTest, EndsWithTheCommandOfTheInput) {
  GetParam().steps(script);
  EXPECT_EQ(system.DialogBox(nullptr, "Config", nullptr, TestDialogProc), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, DialogEndTest,
    ::testing::Values(
        EndCase{"OkButton", [](ScriptedInput& s) { s.Press(IDOK); }, IDOK},
        EndCase{"CancelButton", [](ScriptedInput& s) { s.Press(IDCANCEL); }, IDCANCEL},
        EndCase{"Enter", [](ScriptedInput& s) { s.Key(UserKey::Enter); }, IDOK},
        EndCase{"Escape", [](ScriptedInput& s) { s.Key(UserKey::Escape); }, IDCANCEL},
        EndCase{"CloseButton", [](ScriptedInput& s) { s.Close(); }, IDCANCEL},
        EndCase{"CloseItem", [](ScriptedInput& s) { s.Choose(SC_CLOSE); }, IDCANCEL},
        EndCase{"EnterInTheSecondField",
                [](ScriptedInput& s) { s.Key(UserKey::Tab).Key(UserKey::Enter); }, IDOK},
        // A focused push button is the one Enter presses.
        EndCase{"EnterOnCancel",
                [](ScriptedInput& s) {
                  s.Key(UserKey::Tab).Key(UserKey::Tab).Key(UserKey::Tab).Key(UserKey::Enter);
                },
                IDCANCEL}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

TEST_F(WindowTest, TabFollowsTheTemplateOrderAndWraps) {
  std::vector<int> order;
  auto note = [&order](WindowSystem& s) {
    HWND focus = Focus(s);
    order.push_back(focus == nullptr ? 0 : focus->id());
    return true;
  };
  script.Do("focus", note);
  for (int i = 0; i < 4; ++i) script.Key(UserKey::Tab).Do("focus", note);
  script.Key(UserKey::ShiftTab).Do("focus", note).Key(UserKey::ShiftTab).Do("focus", note);
  script.Press(IDCANCEL);
  system.DialogBox(nullptr, "Config", nullptr, TestDialogProc);
  EXPECT_EQ(order, (std::vector<int>{101, 102, 1, 2, 101, 2, 1}));
}

TEST_F(WindowTest, AClickIntoAFieldMovesTheFocusThere) {
  script.Do("click", [](WindowSystem& s) {
    HWND dialog = s.ActiveWindow();
    return s.UserSetFocus(s.GetDlgItem(dialog, 102)) && !s.UserSetFocus(dialog) &&
           FocusIs(s, 102);
  });
  script.Key(UserKey::Tab).Do("next", [](WindowSystem& s) { return FocusIs(s, IDOK); });
  script.Key(UserKey::Escape);
  EXPECT_EQ(system.DialogBox(nullptr, "Config", nullptr, TestDialogProc), IDCANCEL);
}

TEST_F(WindowTest, TypingReplacesTheFieldAndTellsTheDialog) {
  std::string taken;
  procedures.handle = [&taken](HWND dialog, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_COMMAND || wParam != IDOK) return false;
    char buffer[5];
    CurrentWindowSystem().GetDlgItemText(dialog, 102, buffer, sizeof buffer);
    taken = buffer;
    CurrentWindowSystem().EndDialog(dialog, 1);
    result = TRUE;
    return true;
  };
  script.Type(102, "first").Type(102, "editor --new").Press(IDOK);
  system.DialogBox(nullptr, "Config", nullptr, TestDialogProc);
  EXPECT_EQ(taken, "edit");
  std::vector<UINT> commands = procedures.Messages(WM_COMMAND);
  EXPECT_EQ(commands, (std::vector<UINT>{102, 102, IDOK}));
  int changes = 0;
  for (const ReceivedMessage& m : procedures.received) {
    if (m.message == WM_COMMAND && m.wParam == 102) {
      EXPECT_EQ(HIWORD(m.lParam), EN_CHANGE);
      ++changes;
    }
  }
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(view.With("text 102"), (std::vector<std::string>{"text 102 first", "text 102 editor --new"}));
}

TEST_F(WindowTest, FieldsTakeTextOfAnyLength) {
  std::string long_text(400, 'x');
  size_t length = 0;
  procedures.handle = [&length](HWND dialog, UINT message, WPARAM wParam, LPARAM, LRESULT& result) {
    if (message != WM_COMMAND || wParam != IDOK) return false;
    length = CurrentWindowSystem().GetDlgItem(dialog, 101)->text().size();
    CurrentWindowSystem().EndDialog(dialog, 1);
    result = TRUE;
    return true;
  };
  script.Type(101, long_text).Press(IDOK);
  system.DialogBox(nullptr, "Config", nullptr, TestDialogProc);
  EXPECT_EQ(length, 400u);
}

TEST_F(WindowTest, ProcInstancesAreCounted) {
  DialogProc proc = system.MakeProcInstance(TestDialogProc, nullptr);
  EXPECT_EQ(proc, &TestDialogProc);
  EXPECT_EQ(system.LiveProcInstances(), 1);
  system.FreeProcInstance(proc);
  EXPECT_EQ(system.LiveProcInstances(), 0);
}

TEST_F(WindowTest, AnUnknownTemplateGivesMinusOne) {
  EXPECT_EQ(system.DialogBox(nullptr, "Nothing", nullptr, TestDialogProc), -1);
  EXPECT_TRUE(view.events.empty());
}

TEST_F(WindowTest, TheOwnersMessagesAreDispatchedMeanwhile) {
  HWND main = MakeMain();
  ASSERT_NE(main, nullptr);
  script.Do("post", [main](WindowSystem& s) { return s.PostMessage(main, WM_USER, 77, 0) != 0; })
      .Press(IDCANCEL);
  system.DialogBox(nullptr, "Config", main, TestDialogProc);
  EXPECT_EQ(procedures.Messages(WM_USER), (std::vector<UINT>{77}));
}

TEST_F(WindowTest, AQuitEndsTheDialogAndIsKeptForTheOuterLoop) {
  HWND main = MakeMain();
  ASSERT_NE(main, nullptr);
  script.Do("quit", [](WindowSystem& s) {
    s.PostQuitMessage(4);
    return true;
  });
  EXPECT_EQ(system.DialogBox(nullptr, "Config", main, TestDialogProc), -1);
  EXPECT_EQ(RunLoop(), 4);
  EXPECT_TRUE(main->enabled());
}

TEST_F(WindowTest, ASystemModalDialogKeepsInputFromEveryOtherWindow) {
  HWND main = MakeMain();
  ASSERT_NE(main, nullptr);
  script.Do("only the box", [main](WindowSystem& s) {
    EXPECT_FALSE(s.UserPressButton(main, 1100));  // owner disabled anyway
    s.EnableWindow(main, TRUE);                    // and still kept from input
    return !s.UserPressButton(main, 1100) && !s.UserClose(main);
  });
  script.Key(UserKey::Enter);
  EXPECT_EQ(system.DialogBox(nullptr, "About", main, TestDialogProc), IDOK);
}

TEST_F(WindowTest, TheEndOfInputEndsEveryLoop) {
  std::vector<std::string> failures;
  ScriptedInput quiet([&failures](const std::string& failure) { failures.push_back(failure); });
  system.SetInputSource(&quiet);
  int box_result = -5;
  quiet.Do("open a box inside the dialog", [&box_result](WindowSystem& s) {
    box_result = s.RunMessageBox(s.ActiveWindow(), "inner", "caption", MB_OK);
    return true;
  });
  EXPECT_EQ(system.DialogBox(nullptr, "Config", nullptr, TestDialogProc), -1);
  EXPECT_EQ(box_result, 0);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("no step left"), std::string::npos);
  EXPECT_NE(failures[0].find("message box \"inner\""), std::string::npos);
  MSG message;
  EXPECT_EQ(system.GetMessage(&message, nullptr, 0, 0), FALSE);
}

}  // namespace
