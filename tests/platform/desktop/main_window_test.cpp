// The main window on the desktop: the welcome message, the ten buttons at
// the template's pixels, the frame, and the close question.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

#include "resources/dialog_templates.h"
#include "shell/main_window.h"
#include "tests/platform/desktop/shell_driver.h"

namespace {

constexpr char kWelcomeStart[] = "WELCOME!\n\nRemember...\n\nQUILMK31.HLP and QLKSHELL.HLP,";

// The main window's font as the template names it, 8 points at 96 dpi, and
// its base units, measured here independently of the desktop code.
struct MainFont {
  QFont font;
  int base_x;
  int base_y;
};

MainFont MeasureMainFont() {
  QFont font("Arial");
  font.setPixelSize(11);
  QFontMetrics metrics(font);
  int letters = metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return {font, (letters / 26 + 1) / 2, metrics.height()};
}

// value * base / divisor, rounded half up (all values here are positive).
int Scaled(int value, int base, int divisor) { return (value * base + divisor / 2) / divisor; }

TEST(MainWindow, WelcomeMessageIsOwnedByTheShownWindowAndDismissedWithOK) {
  ShellDriver driver;
  driver
      .Then("see the welcome message",
            [&] {
              MessageBoxWidget* box = driver.ShownMessageBox();
              if (box == nullptr) return false;
              EXPECT_TRUE(box->text().startsWith(kWelcomeStart));
              EXPECT_EQ(box->windowTitle(), "Quillmark v3.1");
              EXPECT_EQ(box->icon(), QMessageBox::Information);
              EXPECT_EQ(box->buttons().size(), 1);
              EXPECT_NE(box->ButtonFor(IDOK), nullptr);
              EXPECT_EQ(box->parentWidget(), driver.MainWidget());
              EXPECT_EQ(box->windowModality(), Qt::WindowModal);
              EXPECT_TRUE(driver.MainWidget()->isVisible());
              EXPECT_EQ(MainWindow, nullptr);  // Create has not returned yet
              ShellDriver::Screenshot(box, "welcome_message");
              return true;
            })
      .Then("the main window takes no click meanwhile",
            [&] {
              ShellDriver::Click(driver.MainButton(1106));
              return true;
            })
      .Then("dismiss the welcome message", AnswerBox(driver, IDOK))
      .Then("see the main window alone", OnMainWindow(driver, [&] {
        EXPECT_EQ(driver.RunningDialog(), nullptr);  // the About click was refused
        ShellDriver::Screenshot(driver.MainWidget(), "main_window");
      }));
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

TEST(MainWindow, TenButtonsSitAtTheTemplatePositionsInPixelsOfTheFont) {
  ShellDriver driver;
  DismissWelcome(driver).Then("measure the window", OnMainWindow(driver, [&] {
    MainFont main = MeasureMainFont();
    EXPECT_EQ(QFontInfo(main.font).family(), "Liberation Sans");
    EXPECT_EQ(main.base_x, 6);
    EXPECT_EQ(main.base_y, 12);
    QWidget* window = driver.MainWidget();
    EXPECT_EQ(QFontInfo(window->font()).family(), "Liberation Sans");
    EXPECT_EQ(window->font().pixelSize(), 11);
    const DialogTemplate* shell = FindDialogTemplate("QLKShell");
    QSize client(Scaled(shell->width, main.base_x, 4), Scaled(shell->height, main.base_y, 8));
    EXPECT_EQ(window->size(), client);
    EXPECT_EQ(window->minimumSize(), client);  // no sizing
    EXPECT_EQ(window->maximumSize(), client);
    for (const ControlTemplate& button : shell->controls) {
      QPushButton* widget = driver.MainButton(button.id);
      EXPECT_NE(widget, nullptr) << button.id;
      if (widget == nullptr) continue;
      QRect expected(Scaled(button.x, main.base_x, 4), Scaled(button.y, main.base_y, 8),
                     Scaled(button.width, main.base_x, 4), Scaled(button.height, main.base_y, 8));
      EXPECT_EQ(widget->geometry(), expected) << button.id;
      EXPECT_EQ(widget->text().toStdString(), button.text);
      EXPECT_TRUE(widget->isVisible());
    }
  }));
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

TEST(MainWindow, FrameHasCaptionIconAndMinimizeButtonButNoMaximizeButton) {
  ShellDriver driver;
  DismissWelcome(driver).Then("look at the frame", OnMainWindow(driver, [&] {
    QWidget* window = driver.MainWidget();
    EXPECT_EQ(window->windowTitle(), "Quillmark v3.1");
    Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowTitleHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->windowIcon().isNull());
    EXPECT_EQ(window->windowIcon().pixmap(32, 32).size(), QSize(32, 32));
  }));
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

TEST(MainWindow, ExitAnsweredNoKeepsTheWindowAndYesEndsTheProgram) {
  ShellDriver driver;
  DismissWelcome(driver)
      .Then("press Exit", ClickMainButton(driver, 1107))
      .Then("see the question",
            [&] {
              MessageBoxWidget* box = driver.ShownMessageBox();
              if (box == nullptr) return false;
              EXPECT_EQ(box->text(), "Are you sure you want to quit?");
              EXPECT_EQ(box->windowTitle(), "Quillmark v3.1");
              EXPECT_EQ(box->icon(), QMessageBox::Question);
              EXPECT_EQ(box->buttons().size(), 2);
              EXPECT_NE(box->ButtonFor(IDYES), nullptr);
              EXPECT_NE(box->ButtonFor(IDNO), nullptr);
              ShellDriver::Screenshot(box, "quit_question");
              return true;
            })
      .Then("answer No", AnswerBox(driver, IDNO))
      .Then("the window stays",
            [&] {
              if (driver.ShownMessageBox() != nullptr) return false;
              EXPECT_TRUE(driver.MainWidget()->isVisible());
              EXPECT_TRUE(driver.programs().helps.empty());
              return true;
            })
      .Then("press Exit again", ClickMainButton(driver, 1107))
      .Then("answer Yes", AnswerBox(driver, IDYES));
  EXPECT_EQ(driver.Run(), 0);
  EXPECT_EQ(driver.desktop().view().WidgetOf(MainWindow), nullptr);
  ASSERT_EQ(driver.programs().helps.size(), 3u);  // the three releases
  for (const RecordingPlatform::Help& help : driver.programs().helps) EXPECT_EQ(help.command, HELP_QUIT);
}

TEST(MainWindow, TheTitleBarsCloseAsksTheSameQuestion) {
  ShellDriver driver;
  DismissWelcome(driver)
      .Then("close the window as the window manager does",
            OnMainWindow(driver, [&] { driver.MainWidget()->close(); }))
      .Then("answer No", AnswerBox(driver, IDNO))
      .Then("the window stays",
            [&] {
              if (driver.ShownMessageBox() != nullptr) return false;
              EXPECT_TRUE(driver.MainWidget()->isVisible());
              return true;
            });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

TEST(MainWindow, TabDoesNotMoveBetweenTheButtons) {
  ShellDriver driver;
  DismissWelcome(driver)
      .Then("focus the first button and press Tab", OnMainWindow(driver, [&] {
        driver.MainButton(1100)->setFocus();
        QTest::keyClick(driver.MainButton(1100), Qt::Key_Tab);
        QTest::keyClick(driver.MainButton(1100), Qt::Key_Right);
      }))
      .Then("the focus stayed", [&] {
        EXPECT_TRUE(driver.MainButton(1100)->hasFocus() || QApplication::focusWidget() == nullptr);
        EXPECT_FALSE(driver.MainButton(1101)->hasFocus());
        return true;
      });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

}  // namespace
