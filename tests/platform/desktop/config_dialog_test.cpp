// The configuration dialog on the desktop: typed into as a user would, with
// the tab order, Enter and Esc the model gives it, and the settings file
// written on OK.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "platform/os/profile.h"
#include "shell/config_dialog.h"
#include "tests/platform/desktop/shell_driver.h"

namespace {

// Opens the dialog from the Configure button and waits until it shows,
// with the keyboard focus in the source name field.
void OpenConfiguration(ShellDriver& driver) {
  driver.Then("press Configure", ClickMainButton(driver, 1105))
      .Then("see the dialog with the focus in the source name field", [&driver] {
        QWidget* dialog = driver.ShownDialog();
        if (dialog == nullptr || dialog->windowTitle() != "Configuration") return false;
        return QApplication::focusWidget() == driver.DialogControl<QLineEdit>(IDC_SOURCE_NAME);
      });
}

ShellDriver::Step DialogClosed(ShellDriver& driver) {
  return [&driver] { return driver.RunningDialog() == nullptr && driver.ShownMessageBox() == nullptr; };
}

TEST(ConfigDialog, TypedNameAndEditorAreStoredOnOK) {
  ShellDriver driver;
  DismissWelcome(driver);
  OpenConfiguration(driver);
  driver
      .Then("see the fields as the settings give them, and type a name",
            [&] {
              QLineEdit* name = driver.DialogControl<QLineEdit>(IDC_SOURCE_NAME);
              QLineEdit* editor = driver.DialogControl<QLineEdit>(IDC_EDITOR);
              EXPECT_EQ(name->text(), "");
              EXPECT_EQ(editor->text(), "notepad.exe");
              EXPECT_EQ(driver.ShownDialog()->windowModality(), Qt::WindowModal);
              EXPECT_EQ(driver.ShownDialog()->parentWidget(), driver.MainWidget());
              ShellDriver::Type("guide");
              return true;
            })
      .Then("press Tab to go to the editor field",
            [&] {
              ShellDriver::PressKey(Qt::Key_Tab);
              return true;
            })
      .Then("replace the editor",
            [&] {
              QLineEdit* editor = driver.DialogControl<QLineEdit>(IDC_EDITOR);
              if (QApplication::focusWidget() != editor) return false;
              editor->selectAll();
              ShellDriver::Type("gedit --new-window");
              return true;
            })
      .Then("take a picture, then press OK",
            [&] {
              EXPECT_EQ(driver.DialogControl<QLineEdit>(IDC_SOURCE_NAME)->text(), "guide");
              EXPECT_EQ(driver.DialogControl<QLineEdit>(IDC_EDITOR)->text(), "gedit --new-window");
              ShellDriver::Screenshot(driver.ShownDialog(), "configuration_dialog");
              ShellDriver::Click(driver.DialogControl<QPushButton>(IDOK));
              return true;
            })
      .Then("the dialog is gone", DialogClosed(driver));
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
  std::string settings = SettingsFileText();
  EXPECT_NE(settings.find("File=guide"), std::string::npos) << settings;
  EXPECT_NE(settings.find("QLK=guide.src"), std::string::npos) << settings;
  EXPECT_NE(settings.find("EDITOR=gedit --new-window"), std::string::npos) << settings;
  EXPECT_STREQ(DT, "guide");
}

TEST(ConfigDialog, EnterConfirmsAndAOneLetterNameIsRefusedSilently) {
  ShellDriver driver;
  DismissWelcome(driver);
  OpenConfiguration(driver);
  driver
      .Then("type one letter and press Enter",
            [&] {
              ShellDriver::Type("g");
              ShellDriver::PressKey(Qt::Key_Return);
              return true;
            })
      .Then("the dialog stays, nothing is stored",
            [&] {
              EXPECT_NE(driver.ShownDialog(), nullptr);
              EXPECT_EQ(driver.ShownMessageBox(), nullptr);
              EXPECT_FALSE(FileExists(ProfilePath(IniName)));
              return true;
            })
      .Then("type a longer name and press Enter",
            [&] {
              ShellDriver::Type("uidebook");  // "guidebook": 9 letters, 8 are kept
              ShellDriver::PressKey(Qt::Key_Enter);
              return true;
            })
      .Then("the dialog is gone", DialogClosed(driver));
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
  std::string settings = SettingsFileText();
  EXPECT_NE(settings.find("File=guideboo"), std::string::npos) << settings;
  EXPECT_EQ(settings.find("File=guidebook"), std::string::npos) << settings;
}

TEST(ConfigDialog, EscAndTheTitleBarsCloseStoreNothing) {
  ShellDriver driver;
  DismissWelcome(driver);
  OpenConfiguration(driver);
  driver
      .Then("type a name and press Esc",
            [&] {
              ShellDriver::Type("guide");
              ShellDriver::PressKey(Qt::Key_Escape);
              return true;
            })
      .Then("the dialog is gone", DialogClosed(driver));
  OpenConfiguration(driver);
  driver
      .Then("the field starts from the settings again; close from the title bar",
            [&] {
              EXPECT_EQ(driver.DialogControl<QLineEdit>(IDC_SOURCE_NAME)->text(), "");
              ShellDriver::Type("guide");
              driver.ShownDialog()->close();
              return true;
            })
      .Then("the dialog is gone", DialogClosed(driver));
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
  EXPECT_FALSE(FileExists(ProfilePath(IniName)));
}

TEST(ConfigDialog, AClickIntoAFieldMovesTheFocusThereForTheTabOrder) {
  ShellDriver driver;
  DismissWelcome(driver);
  OpenConfiguration(driver);
  driver
      .Then("click into the editor field",
            [&] {
              ShellDriver::Click(driver.DialogControl<QLineEdit>(IDC_EDITOR));
              return true;
            })
      .Then("press Shift+Tab",
            [&] {
              if (QApplication::focusWidget() != driver.DialogControl<QLineEdit>(IDC_EDITOR)) return false;
              ShellDriver::PressKey(Qt::Key_Backtab, Qt::ShiftModifier);
              return true;
            })
      .Then("the focus went back to the source name field, then Tab twice reaches OK",
            [&] {
              if (QApplication::focusWidget() != driver.DialogControl<QLineEdit>(IDC_SOURCE_NAME)) return false;
              ShellDriver::PressKey(Qt::Key_Tab);
              ShellDriver::PressKey(Qt::Key_Tab);
              return true;
            })
      .Then("OK has the focus; Esc cancels",
            [&] {
              if (QApplication::focusWidget() != driver.DialogControl<QPushButton>(IDOK)) return false;
              ShellDriver::PressKey(Qt::Key_Escape);
              return true;
            })
      .Then("the dialog is gone", DialogClosed(driver));
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

TEST(ConfigDialog, ControlsSitAtTheTemplatePositionsInTheSystemFont) {
  ShellDriver driver;
  DismissWelcome(driver);
  OpenConfiguration(driver);
  driver
      .Then("measure and cancel",
            [&] {
              HWND dialog = driver.RunningDialog();
              BaseUnits units = BaseUnitsOf(driver.ShownDialog()->font());
              EXPECT_EQ(driver.desktop().view().UnitsOf(dialog), units);
              EXPECT_EQ(driver.ShownDialog()->size(), ToPixels(DialogRect{0, 0, 199, 117}, units).size());
              EXPECT_EQ(driver.DialogControl<QLineEdit>(IDC_SOURCE_NAME)->geometry(),
                        ToPixels(DialogRect{78, 6, 109, 13}, units));
              EXPECT_EQ(driver.DialogControl<QPushButton>(IDCANCEL)->geometry(),
                        ToPixels(DialogRect{112, 98, 48, 14}, units));
              EXPECT_EQ(driver.DialogControl<QPushButton>(IDCANCEL)->text(), "&Cancel");
              ShellDriver::Click(driver.DialogControl<QPushButton>(IDCANCEL));
              return true;
            })
      .Then("the dialog is gone", DialogClosed(driver));
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

// A command line longer than the field opens scrolled to its start, so that
// the program's name shows.
TEST(ConfigDialog, TheEditorFieldOpensAtTheStartOfALongCommandLine) {
  ShellDriver driver;
  const std::string editor = "/usr/local/bin/my-editor --new-window --line-numbers --wrap=none "
                             "--encoding=utf-8 --no-splash";
  ASSERT_TRUE(WritePrivateProfileString("Text Editor", "EDITOR", editor, IniName));
  DismissWelcome(driver);
  OpenConfiguration(driver);
  driver
      .Then("the editor field shows the program's name",
            [&] {
              QLineEdit* field = driver.DialogControl<QLineEdit>(IDC_EDITOR);
              EXPECT_EQ(field->text().toStdString(), editor);
              EXPECT_GT(QFontMetrics(field->font()).horizontalAdvance(field->text()), field->width());
              EXPECT_EQ(field->cursorPosition(), 0);
              // The start of the text is in view: the caret sits at the left.
              EXPECT_LT(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 10);
              ShellDriver::Screenshot(driver.ShownDialog(), "configuration_dialog_long_editor");
              ShellDriver::Click(driver.DialogControl<QPushButton>(IDCANCEL));
              return true;
            })
      .Then("the dialog is gone", DialogClosed(driver));
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

}  // namespace
