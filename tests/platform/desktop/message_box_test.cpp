// Message boxes on the desktop answer the keys as the model says: Enter
// gives the focused button, Tab moves between the buttons, Esc answers OK
// only, and the title bar's close is refused for Yes/No.
#include <gtest/gtest.h>

#include <QApplication>

#include "shell/main_window.h"
#include "tests/platform/desktop/shell_driver.h"

namespace {

ShellDriver::Step PressKeyInBox(ShellDriver& driver, Qt::Key key) {
  return [&driver, key] {
    MessageBoxWidget* box = driver.ShownMessageBox();
    QWidget* focus = QApplication::focusWidget();
    if (box == nullptr || focus == nullptr || focus->window() != box) return false;
    ShellDriver::PressKey(key);
    return true;
  };
}

// Presses `key` once button `answer` of the shown box has the keyboard focus.
ShellDriver::Step PressKeyOnButton(ShellDriver& driver, int answer, Qt::Key key) {
  return [&driver, answer, key] {
    MessageBoxWidget* box = driver.ShownMessageBox();
    if (box == nullptr || QApplication::focusWidget() != box->ButtonFor(answer)) return false;
    ShellDriver::PressKey(key);
    return true;
  };
}

TEST(MessageBox, EscAnswersTheWelcome) {
  ShellDriver driver;
  driver.Then("press Esc in the welcome message", PressKeyInBox(driver, Qt::Key_Escape))
      .Then("it is gone", [&] { return driver.ShownMessageBox() == nullptr && MainWindow != nullptr; });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

TEST(MessageBox, TabThenEnterAnswersNoAndEscOrCloseDoNothing) {
  ShellDriver driver;
  DismissWelcome(driver)
      .Then("press Exit", ClickMainButton(driver, 1107))
      .Then("Yes has the focus; press Esc", PressKeyOnButton(driver, IDYES, Qt::Key_Escape))
      .Then("close it from the title bar",
            [&] {
              EXPECT_NE(driver.ShownMessageBox(), nullptr);
              driver.ShownMessageBox()->close();
              return true;
            })
      .Then("still asked; press Tab",
            [&] {
              MessageBoxWidget* box = driver.ShownMessageBox();
              EXPECT_NE(box, nullptr);
              if (box == nullptr) return true;
              ShellDriver::PressKey(Qt::Key_Tab);
              return true;
            })
      .Then("No has the focus; press Enter", PressKeyOnButton(driver, IDNO, Qt::Key_Return))
      .Then("the window stays", [&] {
        if (driver.ShownMessageBox() != nullptr) return false;
        EXPECT_TRUE(driver.MainWidget()->isVisible());
        return true;
      });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

}  // namespace
