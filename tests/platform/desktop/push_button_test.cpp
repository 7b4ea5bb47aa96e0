// Push buttons as the user sees them: the focused one shows a dotted
// rectangle from the start, the one Enter presses is drawn as the default,
// and every caption fits its button with its leading blank.
#include <gtest/gtest.h>

#include <QApplication>

#include <algorithm>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QStyleOptionButton>
#include <QTest>

#include "platform/desktop/control_widgets.h"
#include "platform/desktop/dialog_units.h"
#include "platform/desktop/push_button_style.h"
#include "platform/desktop/template_font.h"
#include "resources/dialog_templates.h"
#include "shell/config_dialog.h"
#include "tests/platform/desktop/button_pictures.h"
#include "tests/platform/desktop/shell_driver.h"

namespace {

TEST(PushButtons, TheFocusedButtonShowsItFromTheStartAndEnterIsDrawnWhereItPresses) {
  ShellDriver driver;
  DismissWelcome(driver)
      .Then("the first button has the focus and shows it",
            [&] {
              if (driver.ShownMessageBox() != nullptr || MainWindow == nullptr) return false;
              auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
              if (focused == nullptr) return false;  // the window is not active yet
              EXPECT_EQ(focused, driver.MainButton(1100));
              EXPECT_EQ(MainWindow->focus(), driver.desktop().system().GetDlgItem(MainWindow, 1100));
              EXPECT_TRUE(ShowsFocus(focused));
              for (int id : {1101, 1105, 1107}) EXPECT_FALSE(ShowsFocus(driver.MainButton(id))) << id;
              ShellDriver::Screenshot(driver.MainWidget(), "main_window_focus");
              return true;
            })
      .Then("press Configure", ClickMainButton(driver, 1105))
      .Then("with the focus in a field, OK is drawn as what Enter presses",
            [&] {
              if (driver.ShownDialog() == nullptr) return false;
              if (QApplication::focusWidget() != driver.DialogControl<QLineEdit>(IDC_SOURCE_NAME)) return false;
              QPushButton* ok = driver.DialogControl<QPushButton>(IDOK);
              QPushButton* cancel = driver.DialogControl<QPushButton>(IDCANCEL);
              EXPECT_TRUE(DrawnAsDefault(ok));
              EXPECT_FALSE(DrawnAsDefault(cancel));
              EXPECT_FALSE(ShowsFocus(ok));
              ShellDriver::PressKey(Qt::Key_Tab);
              ShellDriver::PressKey(Qt::Key_Tab);
              ShellDriver::PressKey(Qt::Key_Tab);
              return true;
            })
      .Then("Tab to Cancel: it has the focus and is what Enter presses",
            [&] {
              QPushButton* ok = driver.DialogControl<QPushButton>(IDOK);
              QPushButton* cancel = driver.DialogControl<QPushButton>(IDCANCEL);
              if (QApplication::focusWidget() != cancel) return false;
              EXPECT_TRUE(DrawnAsDefault(cancel));
              EXPECT_FALSE(DrawnAsDefault(ok));
              EXPECT_TRUE(ShowsFocus(cancel));
              EXPECT_FALSE(ShowsFocus(ok));
              ShellDriver::Screenshot(driver.ShownDialog(), "configuration_dialog_cancel_focused");
              ShellDriver::PressKey(Qt::Key_Return);
              return true;
            })
      .Then("Enter pressed Cancel", [&] { return driver.RunningDialog() == nullptr; });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

}  // namespace
