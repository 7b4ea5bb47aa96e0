// Start-up: the class, the main window, the welcome message, the loop.
#include <gtest/gtest.h>

#include "platform/window_system/window_calls.h"
#include "tests/shell/shell_test_support.h"

namespace {

TEST_F(ShellTest, TheWelcomeComesBeforeTheLoopAndTheProgramEndsWithZero) {
  script.Do("welcome shown", [](WindowSystem& s) {
    HWND box = s.TopMessageBox();
    HWND main = box == nullptr ? nullptr : box->owner();
    // The main window is shown normal, but Create has not returned yet.
    return box != nullptr && main != nullptr && main->show_state() == ShowState::Normal &&
           MainWindow == nullptr && s.ModalDepth() == 1;
  });
  Welcome();
  script.Do("loop runs", [](WindowSystem& s) {
    return MainWindow != nullptr && s.ActiveWindow() == MainWindow && s.ModalDepth() == 0;
  });
  ExitYes();
  EXPECT_EQ(Run(), 0);
  ASSERT_EQ(platform.messages.size(), 2u);
  const auto& welcome = platform.messages[0];
  EXPECT_EQ(welcome.text, kWelcomeText);
  EXPECT_EQ(welcome.caption, "Quillmark v3.1");
  EXPECT_EQ(welcome.flags, MB_ICONINFORMATION);
  EXPECT_EQ(welcome.owner, MainWindow);
  EXPECT_EQ(hInstance, Instance());
  EXPECT_FALSE(system.IsWindow(MainWindow));
}

TEST_F(ShellTest, StartedMinimisedTheWindowStillOpensNormal) {
  script.Do("normal", [](WindowSystem& s) {
    HWND box = s.TopMessageBox();
    return box != nullptr && box->owner() != nullptr &&
           box->owner()->show_state() == ShowState::Normal;
  });
  Welcome();
  ExitYes();
  EXPECT_EQ(Run(SW_SHOWMINIMIZED), 0);
  // Created hidden, then shown once, normal.
  EXPECT_EQ(view.With("shown Quillmark"), (std::vector<std::string>{"shown Quillmark v3.1 normal"}));
}

TEST_F(ShellTest, TheMainWindowIsTheTemplateOfTheClass) {
  Welcome();
  script.Do("main window", [](WindowSystem&) {
    EXPECT_EQ(MainWindow->dialog_template(), FindDialogTemplate("QLKShell"));
    EXPECT_EQ(MainWindow->children().size(), 10u);
    EXPECT_EQ(MainWindow->owner(), nullptr);
    return MainWindow->window_class() != nullptr;
  });
  ExitYes();
  Run();
  const WNDCLASS* window_class = system.FindClass("QLKShell");
  ASSERT_NE(window_class, nullptr);
  EXPECT_EQ(window_class->style, CS_HREDRAW | CS_VREDRAW);
  EXPECT_EQ(window_class->lpfnWndProc, &WNDPROC);
  EXPECT_EQ(window_class->cbClsExtra, 0);
  EXPECT_EQ(window_class->cbWndExtra, DLGWINDOWEXTRA);
  EXPECT_EQ(window_class->hInstance, Instance());
  ASSERT_NE(window_class->hIcon, nullptr);
  EXPECT_EQ(window_class->hIcon->image, FindIcon("qlk25k"));
  EXPECT_EQ(window_class->hCursor, LoadCursor(nullptr, IDC_ARROW));
  ASSERT_NE(window_class->hbrBackground, nullptr);
  EXPECT_EQ(window_class->hbrBackground->stock, BLACK_BRUSH);
  EXPECT_EQ(window_class->lpszMenuName, nullptr);
  EXPECT_STREQ(window_class->lpszClassName, "QLKShell");
}

TEST_F(ShellTest, ASecondCopyUsesTheRegisteredClassAndGreetsAgain) {
  Welcome();
  ExitYes();
  ASSERT_EQ(Run(), 0);
  ResetGlobals();
  Welcome();
  ExitYes();
  // Registering again would fail: the second copy must not try.
  static char second;
  EXPECT_EQ(WINMAIN(&second, Instance(), "", SW_SHOWNORMAL), 0);
  EXPECT_EQ(MessageLines(), (std::vector<std::string>{"WELCOME!", kQuitText, "WELCOME!", kQuitText}));
  EXPECT_EQ(hInstance, &second);
}

TEST_F(ShellTest, WhenTheClassCannotBeRegisteredNothingIsShown) {
  WNDCLASS taken;
  taken.lpfnWndProc = DefWindowProc;
  taken.lpszClassName = "qlkshell";
  ASSERT_NE(system.RegisterClass(taken), 0);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_TRUE(system.Windows().empty());
}

TEST_F(ShellTest, WhenTheWindowCannotBeMadeThereIsNoWelcome) {
  // A further copy whose class is missing: CreateDialog fails.
  EXPECT_EQ(WINMAIN(Instance(), Instance(), "", SW_SHOWNORMAL), 0);
  EXPECT_TRUE(platform.calls.empty());
  EXPECT_EQ(MainWindow, nullptr);
}

TEST_F(ShellTest, TabEnterAndEscDoNothingInTheMainWindow) {
  Welcome();
  script.Key(UserKey::Tab).Key(UserKey::Enter).Key(UserKey::Escape).Key(UserKey::ShiftTab);
  script.Do("still there", [](WindowSystem& s) {
    return s.ActiveWindow() == MainWindow && MainWindow->focus() == MainWindow;
  });
  ExitYes();
  Run();
  EXPECT_EQ(platform.calls,
            (std::vector<std::string>{"message", "message", "help", "help", "help"}));
}

}  // namespace
