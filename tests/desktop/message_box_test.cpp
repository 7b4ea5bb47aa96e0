// Message boxes on the desktop answer the keys as the model says: Enter
// gives the focused button, Tab moves between the buttons, Esc answers OK
// only, and the title bar's close is refused for Yes/No.
#include <gtest/gtest.h>

#include <QApplication>

#include "shell/main_window.h"
#include "tests/desktop/shell_driver.h"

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

TEST(MessageBox, EscAnswersTheWelcome) {
  ShellDriver driver;
  driver.Then("press Esc in the welcome message", PressKeyInBox(driver, Qt::Key_Escape))
      .Then("it is gone", [&] { return driver.ShownMessageBox() == nullptr && MainWindow != nullptr; });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

TEST(MessageBox, TabThenEnterAnswersNoAndEscOrCloseDoNothing) {
  ShellDriver driver;
  driver.Then("dismiss the welcome message", AnswerBox(driver, IDOK))
      .Then("press Exit", ClickMainButton(driver, 1107))
      .Then("Yes has the focus; press Esc",
            [&] {
              MessageBoxWidget* box = driver.ShownMessageBox();
              if (box == nullptr || QApplication::focusWidget() != box->ButtonFor(IDYES)) return false;
              ShellDriver::PressKey(Qt::Key_Escape);
              return true;
            })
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
      .Then("No has the focus; press Enter",
            [&] {
              MessageBoxWidget* box = driver.ShownMessageBox();
              if (box == nullptr || QApplication::focusWidget() != box->ButtonFor(IDNO)) return false;
              ShellDriver::PressKey(Qt::Key_Return);
              return true;
            })
      .Then("the window stays", [&] {
        if (driver.ShownMessageBox() != nullptr) return false;
        EXPECT_TRUE(driver.MainWidget()->isVisible());
        return true;
      });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

}  // namespace
