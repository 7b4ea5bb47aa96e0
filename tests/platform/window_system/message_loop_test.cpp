// The message queue, the default window procedure and input to the main
// window: buttons, keys, system commands, closing.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/window_system/window_calls.h"
#include "tests/platform/window_system/window_test_support.h"

namespace {

TEST_F(WindowTest, PostedMessagesComeInOrderAndTheQuitLast) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  system.PostQuitMessage(7);
  system.PostMessage(window, WM_USER, 1, 0);
  system.PostMessage(window, WM_USER, 2, 0);
  EXPECT_EQ(RunLoop(), 7);
  EXPECT_EQ(procedures.Messages(WM_USER), (std::vector<UINT>{1, 2}));
}

TEST_F(WindowModelTest, WithoutInputTheLoopEndsAtOnce) {
  WindowSystem quiet;  // no input source
  MSG message{};
  EXPECT_EQ(quiet.GetMessage(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.message, WM_QUIT);
  EXPECT_TRUE(quiet.InputEnded());
}

TEST_F(WindowTest, APressedButtonSendsItsCommandToTheWindow) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  script.Press(1105).Do("quit", [](WindowSystem& s) {
    s.PostQuitMessage(0);
    return true;
  });
  RunLoop();
  ASSERT_EQ(procedures.Messages(WM_COMMAND), (std::vector<UINT>{1105}));
  for (const ReceivedMessage& m : procedures.received) {
    if (m.message != WM_COMMAND) continue;
    EXPECT_EQ(m.window, window);
    EXPECT_EQ(system.WindowFromHandleWord(LOWORD(m.lParam)), system.GetDlgItem(window, 1105));
    EXPECT_EQ(HIWORD(m.lParam), BN_CLICKED);
  }
  EXPECT_EQ(window->focus(), system.GetDlgItem(window, 1105));
}

TEST_F(WindowTest, TheMainWindowsKeysAreNotDialogKeys) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  script.Key(UserKey::Tab).Key(UserKey::Enter).Key(UserKey::Escape).Do("quit", [](WindowSystem& s) {
    s.PostQuitMessage(0);
    return true;
  });
  RunLoop();
  EXPECT_TRUE(procedures.Messages(WM_COMMAND).empty());
  EXPECT_EQ(procedures.Messages(WM_KEYDOWN), (std::vector<UINT>{VK_TAB, VK_RETURN, VK_ESCAPE}));
  EXPECT_EQ(procedures.Messages(WM_CHAR), (std::vector<UINT>{VK_TAB, VK_RETURN, VK_ESCAPE}));
  EXPECT_EQ(window->focus(), window);
}

TEST_F(WindowTest, TheCloseCommandComesBackAsCloseAndCloseDestroys) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  procedures.handle = [](HWND, UINT message, WPARAM, LPARAM, LRESULT&) {
    if (message == WM_DESTROY) CurrentWindowSystem().PostQuitMessage(5);
    return false;
  };
  script.Close();
  EXPECT_EQ(RunLoop(), 5);
  EXPECT_EQ(procedures.Messages(WM_SYSCOMMAND), (std::vector<UINT>{SC_CLOSE}));
  EXPECT_EQ(procedures.Messages(WM_CLOSE).size(), 1u);
  EXPECT_EQ(procedures.Messages(WM_DESTROY).size(), 1u);
  EXPECT_FALSE(system.IsWindow(window));
}

struct CommandCase {
  UINT command;
  ShowState before;
  ShowState after;
  friend void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.command; }
};

class SystemCommandTest : public WindowTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SystemCommandTest, DefaultProcessingChangesTheState) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  system.ShowWindow(window, GetParam().before == ShowState::Minimized   ? SW_SHOWMINIMIZED
                            : GetParam().before == ShowState::Maximized ? SW_SHOWMAXIMIZED
                                                                        : SW_SHOWNORMAL);
  EXPECT_EQ(system.SendMessage(window, WM_SYSCOMMAND, GetParam().command, 0), 0);
  EXPECT_EQ(window->show_state(), GetParam().after);
  EXPECT_EQ(window->tracking(), 0u);
  EXPECT_TRUE(system.IsWindow(window));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SystemCommandTest,
    ::testing::Values(CommandCase{SC_MINIMIZE, ShowState::Normal, ShowState::Minimized},
                      CommandCase{SC_RESTORE, ShowState::Minimized, ShowState::Normal},
                      CommandCase{SC_MAXIMIZE, ShowState::Normal, ShowState::Maximized},
                      CommandCase{SC_RESTORE, ShowState::Maximized, ShowState::Normal},
                      // The low four bits are the platform's own: masked off.
                      CommandCase{SC_MINIMIZE | 3, ShowState::Normal, ShowState::Minimized},
                      CommandCase{SC_TASKLIST, ShowState::Normal, ShowState::Normal},
                      // No sizing border: nothing to size.
                      CommandCase{SC_SIZE, ShowState::Normal, ShowState::Normal},
                      CommandCase{1202, ShowState::Normal, ShowState::Normal}));

TEST_F(WindowTest, MoveIsStartedByTheCommandAndEndedByTheUser) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  script.Choose(SC_MOVE)
      .Do("moving", [window](WindowSystem&) { return window->tracking() == SC_MOVE; })
      .Do("move", [window](WindowSystem& s) { return s.UserMoveWindow(window, 10, 20); })
      .Do("quit", [](WindowSystem& s) {
        s.PostQuitMessage(0);
        return true;
      });
  RunLoop();
  EXPECT_EQ(window->tracking(), 0u);
  EXPECT_EQ(window->rect(), (DialogRect{10, 20, 247, 29}));
}

TEST_F(WindowTest, AMinimizedWindowTakesNoButtonsButItsMenu) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  system.ShowWindow(window, SW_SHOWMINIMIZED);
  EXPECT_FALSE(system.UserPressButton(window, 1100));
  EXPECT_TRUE(system.UserChooseSystemCommand(window, SC_RESTORE));
}

TEST_F(WindowTest, AHiddenOrDisabledWindowTakesNoInput) {
  HWND window = system.CreateDialog(nullptr, "QLKShell", nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_FALSE(system.UserPressButton(window, 1100));
  system.ShowWindow(window, SW_SHOWNORMAL);
  system.EnableWindow(window, FALSE);
  EXPECT_FALSE(system.UserPressButton(window, 1100));
  EXPECT_FALSE(system.UserPressKey(window, UserKey::Enter));
  EXPECT_FALSE(system.UserClose(window));
  system.EnableWindow(window, TRUE);
  EXPECT_TRUE(system.UserPressButton(window, 1100));
  EXPECT_FALSE(system.UserPressButton(window, 4242));
  EXPECT_FALSE(system.UserTypeText(window, 1100, "not a field"));
}

TEST_F(WindowTest, TheFreeFunctionsGoToTheCurrentSystem) {
  HWND window = CreateDialog(nullptr, "QLKShell", nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(system.IsWindow(window));
  EXPECT_EQ(HandleFromWord(HandleWord(window)), window);
  EXPECT_EQ(ShowWindow(window, SW_SHOWNORMAL), FALSE);
  EXPECT_EQ(system.ActiveWindow(), window);
  PostQuitMessage(2);
  MSG message;
  EXPECT_EQ(GetMessage(&message, nullptr, 0, 0), FALSE);
  EXPECT_EQ(message.wParam, 2u);
  EXPECT_EQ(DestroyWindow(window), TRUE);
  EXPECT_EQ(IsWindow(window), FALSE);
}

}  // namespace
