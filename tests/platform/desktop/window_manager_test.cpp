// The shell window under a real X server with a window manager (openbox),
// as a desktop user meets it: the manager's frame kept on the screen, the
// focus shown, and the program's menu offered where the manager leaves the
// keys to it. Run by ctest through under-window-manager; skipped elsewhere.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/desktop/raise_window.h"
#include "shell/main_window.h"
#include "tests/platform/desktop/button_pictures.h"
#include "tests/platform/desktop/shell_driver.h"

namespace {

class WindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X server with a window manager";
  }
};

// The frame is known once the manager has put its title bar around the window.
bool Framed(QWidget* window) { return window->frameGeometry().height() > window->height(); }

TEST_F(WindowManager, TheWholeFrameStaysOnTheScreen) {
  ShellDriver driver;
  DismissWelcome(driver)
      .Then("see the framed window whole on the screen", OnMainWindow(driver, [] {}))
      .Then("the frame is on the screen", [&] {
        QWidget* window = driver.MainWidget();
        if (!Framed(window)) return false;
        QRect screen = window->screen()->availableGeometry();
        QRect frame = window->frameGeometry();
        EXPECT_TRUE(screen.contains(frame))
            << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
            << " on " << screen.width() << "x" << screen.height();
        // The lower row of buttons is seen whole.
        QPushButton* exit = driver.MainButton(1107);
        QPoint lower_right = exit->mapToGlobal(exit->rect().bottomRight());
        EXPECT_LE(lower_right.y(), screen.bottom());
        ShellDriver::Screenshot(window, "window_manager_main_window_" + std::to_string(screen.width()));
        return true;
      });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

TEST_F(WindowManager, TheFocusedButtonShowsTheFocusFromTheStart) {
  ShellDriver driver;
  DismissWelcome(driver)
      .Then("Compile RTF has the focus and shows it", [&] {
        if (driver.ShownMessageBox() != nullptr || MainWindow == nullptr) return false;
        if (!driver.MainWidget()->isActiveWindow()) return false;
        EXPECT_EQ(QApplication::focusWidget(), driver.MainButton(1100));
        EXPECT_TRUE(ShowsFocus(driver.MainButton(1100)));
        EXPECT_FALSE(ShowsFocus(driver.MainButton(1101)));
        return true;
      })
      .Then("press Configure", ClickMainButton(driver, 1105))
      .Then("in the dialog OK is what Enter presses", [&] {
        QWidget* dialog = driver.ShownDialog();
        if (dialog == nullptr || !dialog->isActiveWindow()) return false;
        EXPECT_TRUE(DrawnAsDefault(driver.DialogControl<QPushButton>(IDOK)));
        EXPECT_FALSE(DrawnAsDefault(driver.DialogControl<QPushButton>(IDCANCEL)));
        ShellDriver::PressKey(Qt::Key_Escape);
        return true;
      })
      .Then("back in the main window, the pressed button shows the focus", [&] {
        if (driver.RunningDialog() != nullptr || !driver.MainWidget()->isActiveWindow()) return false;
        EXPECT_TRUE(ShowsFocus(driver.MainButton(1105)));
        EXPECT_FALSE(ShowsFocus(driver.MainButton(1100)));
        return true;
      });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

// Keys as the X server delivers them, past the window manager's grabs.
bool SendKeys(const char* keys) {
  std::string command = std::string("xdotool key --clearmodifiers ") + keys + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TEST_F(WindowManager, ShiftF10AndTheMenuKeyOfferTheProgramsItems) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is missing";
  for (const char* keys : {"shift+F10", "Menu"}) {
    SCOPED_TRACE(keys);
    ShellDriver driver;
    DismissWelcome(driver)
        .Then("press the key", [&] {
          if (driver.ShownMessageBox() != nullptr || MainWindow == nullptr) return false;
          if (!driver.MainWidget()->isActiveWindow()) return false;
          EXPECT_TRUE(SendKeys(keys));
          return true;
        })
        .Then("choose About in the program's menu",
              [&] { return ShellDriver::ChooseMenuItem("&About..."); })
        .Then("close the About box", [&] {
          if (driver.ShownDialog() == nullptr) return false;
          if (QApplication::focusWidget() != driver.DialogControl<QPushButton>(IDOK)) return false;
          ShellDriver::PressKey(Qt::Key_Escape);
          return true;
        })
        .Then("the box is gone", [&] { return driver.RunningDialog() == nullptr; });
    EndWithExit(driver);
    EXPECT_EQ(driver.Run(), 0);
  }
}

// A help viewer of another process, found running, comes to the front by
// its _NET_WM_PID. This test program, started again, stands in for it.
TEST_F(WindowManager, StandInViewer) {
  if (std::getenv("QLK_STAND_IN_VIEWER") == nullptr) GTEST_SKIP() << "only as the stand-in viewer";
  QWidget viewer;
  viewer.setWindowTitle("stand-in viewer");
  viewer.resize(300, 200);
  viewer.show();
  QTest::qWait(8000);
}

// The pid that owns the window the manager has active, or 0.
int ActiveWindowPid() {
  std::FILE* pipe = ::popen(
      "id=$(xprop -root _NET_ACTIVE_WINDOW | sed 's/.*# //; s/,.*//'); "
      "xprop -id \"$id\" _NET_WM_PID 2>/dev/null | sed 's/.* = //'",
      "r");
  if (pipe == nullptr) return 0;
  char buffer[64] = "";
  if (std::fgets(buffer, sizeof buffer, pipe) == nullptr) buffer[0] = '\0';
  ::pclose(pipe);
  return std::atoi(buffer);
}

TEST_F(WindowManager, ARunningViewersWindowComesToTheFront) {
  pid_t viewer = ::fork();
  ASSERT_GE(viewer, 0);
  if (viewer == 0) {
    ::setenv("QLK_STAND_IN_VIEWER", "1", 1);
    const char* self = "/proc/self/exe";
    ::execl(self, self, "--gtest_filter=WindowManager.StandInViewer", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Its window is up once the manager has made it active.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ActiveWindowPid() == viewer; }, 5000));
  QWidget other;
  other.setWindowTitle("other");
  other.resize(200, 100);
  other.show();
  other.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ActiveWindowPid() == ::getpid(); }, 3000));
  QTest::qWait(300);  // settled, as the desktop is when the user presses again

  EXPECT_TRUE(RaiseWindowOfProcess(viewer));
  EXPECT_TRUE(QTest::qWaitFor([&] { return ActiveWindowPid() == viewer; }, 3000));
  EXPECT_FALSE(RaiseWindowOfProcess(1));  // init has no window
  ::kill(viewer, SIGTERM);
  ::waitpid(viewer, nullptr, 0);
}

}  // namespace
