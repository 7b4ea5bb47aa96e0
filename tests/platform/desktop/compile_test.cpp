// Compile RTF on the desktop: a real metascript in the working folder, the
// wait cursor and the mouse grab while the build runs, and the messages.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>

#include "shell/main_window.h"
#include "shell/settings.h"
#include "tests/platform/desktop/shell_driver.h"

namespace {

constexpr char kMetascript[] =
    ".TOPIC intro\n"
    ".TITLE Welcome\n"
    ".KEYWORD welcome;start\n"
    "This help file was built from a metascript.\n"
    "\n"
    ".LINK usage \"How to use it\"\n"
    ".TOPIC usage\n"
    ".TITLE How to use it\n"
    "Press the buttons.\n";

// What the user sees while the build runs, as the desktop shows it: the
// view of the test is told after the desktop's own view.
class BusyWatcher : public WindowView {
 public:
  bool wait_cursor_seen = false;
  bool grab_seen = false;
  bool lifted_for_a_box = true;
  QWidget* main_widget = nullptr;

  void CursorChanged(SystemCursor cursor) override {
    if (cursor != SystemCursor::Wait) return;
    const QCursor* shown = QApplication::overrideCursor();
    wait_cursor_seen = shown != nullptr && shown->shape() == Qt::WaitCursor;
  }
  void CaptureChanged(HWND window) override {
    if (window != nullptr) grab_seen = QWidget::mouseGrabber() != nullptr && QWidget::mouseGrabber() == main_widget;
  }
  void MessageBoxOpened(HWND) override {
    lifted_for_a_box = lifted_for_a_box && QApplication::overrideCursor() == nullptr &&
                       QWidget::mouseGrabber() == nullptr;
  }
};

// Presses Compile RTF once the main window is up; the watcher looks at the
// main window's grab and at the message boxes from the build on.
ShellDriver::Step PressCompileRTFWatched(ShellDriver& driver, BusyWatcher& watcher) {
  return OnMainWindow(driver, [&driver, &watcher] {
    watcher.main_widget = driver.MainWidget();
    watcher.lifted_for_a_box = true;
    ShellDriver::Click(driver.MainButton(1100));
  });
}

// Waits for a message box, checks it, and answers OK.
ShellDriver::Step ExpectBoxAndDismiss(ShellDriver& driver, QString text_start, QMessageBox::Icon icon,
                                      std::string screenshot = {}) {
  return [&driver, text_start, icon, screenshot] {
    MessageBoxWidget* box = driver.ShownMessageBox();
    if (box == nullptr) return false;
    EXPECT_TRUE(box->text().startsWith(text_start)) << box->text().toStdString();
    EXPECT_EQ(box->icon(), icon);
    EXPECT_EQ(box->windowTitle(), "Quillmark v3.1");
    EXPECT_EQ(box->buttons().size(), 1);
    if (!screenshot.empty()) ShellDriver::Screenshot(box, screenshot);
    ShellDriver::Click(box->ButtonFor(IDOK));
    return true;
  };
}

TEST(CompileRTF, BuildsTheConfiguredMetascriptAndSaysSoWithTheWaitCursorShownMeanwhile) {
  ShellDriver driver;  // works in a fresh folder
  WriteFile("guide.src", kMetascript);
  WriteIni("guide", "notepad.exe");
  BusyWatcher watcher;
  driver.desktop().system().AddView(&watcher);
  DismissWelcome(driver)
      .Then("press Compile RTF", PressCompileRTFWatched(driver, watcher))
      .Then("see the success message",
            ExpectBoxAndDismiss(driver, "Success!\nTopic file, HPJ file, and Header file", QMessageBox::Information,
                                "compile_success"))
      .Then("the cursor and the mouse are back", [&] {
        if (driver.ShownMessageBox() != nullptr) return false;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        return true;
      });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
  driver.desktop().system().RemoveView(&watcher);
  EXPECT_TRUE(watcher.wait_cursor_seen);
  EXPECT_TRUE(watcher.grab_seen);
  EXPECT_TRUE(FileExists("GUIDE.RTF"));
  EXPECT_TRUE(FileExists("GUIDE.HHH"));
  EXPECT_TRUE(FileExists("GUIDE.HPJ"));
  EXPECT_NE(ReadFile("GUIDE.RTF").find("Welcome"), std::string::npos);
}

TEST(CompileRTF, AMissingMetascriptGivesTwoStopMessagesAnswerableDespiteTheBuild) {
  ShellDriver driver;
  WriteIni("missing", "notepad.exe");
  BusyWatcher watcher;
  driver.desktop().system().AddView(&watcher);
  DismissWelcome(driver)
      .Then("press Compile RTF", PressCompileRTFWatched(driver, watcher))
      .Then("see that the script cannot be opened",
            ExpectBoxAndDismiss(driver, "Quillmark v3.1 error...\nUnable to open script file.",
                                QMessageBox::Critical, "compile_error"))
      .Then("see the request to configure first",
            ExpectBoxAndDismiss(driver, "You must first configure\nQuillmark v3.1 Deskrow", QMessageBox::Critical));
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
  driver.desktop().system().RemoveView(&watcher);
  EXPECT_TRUE(watcher.lifted_for_a_box);
  EXPECT_FALSE(FileExists("MISSING.RTF"));
}

TEST(CompileRTF, NothingConfiguredShowsTheRequestToConfigureTwice) {
  ShellDriver driver;
  DismissWelcome(driver)
      .Then("press Compile RTF", ClickMainButton(driver, 1100))
      .Then("see the request to configure",
            ExpectBoxAndDismiss(driver, "You must first configure", QMessageBox::Critical))
      .Then("and once more", ExpectBoxAndDismiss(driver, "You must first configure", QMessageBox::Critical));
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

}  // namespace
