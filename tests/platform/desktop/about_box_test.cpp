// The About box on the desktop: from its button, and from the system menu
// offered on a right click; closed with OK and with Esc.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QLabel>

#include "shell/main_window.h"
#include "tests/platform/desktop/shell_driver.h"

namespace {

ShellDriver::Step AboutBoxShown(ShellDriver& driver) {
  return [&driver] {
    QWidget* about = driver.ShownDialog();
    return about != nullptr && about->windowTitle() == "About Quillmark v3.1" &&
           QApplication::focusWidget() == driver.DialogControl<QPushButton>(IDOK);
  };
}

ShellDriver::Step AboutBoxGone(ShellDriver& driver) {
  return [&driver] { return driver.RunningDialog() == nullptr; };
}

TEST(AboutBox, OpensFromTheButtonWithTwoIconsAndClosesWithOK) {
  ShellDriver driver;
  DismissWelcome(driver)
      .Then("press About", ClickMainButton(driver, 1106))
      .Then("see the About box", AboutBoxShown(driver))
      .Then("look at it, then press OK",
            [&] {
              QWidget* about = driver.ShownDialog();
              EXPECT_EQ(about->windowModality(), Qt::ApplicationModal);  // system-modal
              EXPECT_EQ(about->parentWidget(), driver.MainWidget());
              int icons = 0;
              bool name_shown = false;
              for (QLabel* label : about->findChildren<QLabel*>()) {
                if (!label->pixmap().isNull()) {
                  ++icons;
                  EXPECT_EQ(label->pixmap().size(), QSize(32, 32));
                  EXPECT_EQ(label->size(), QSize(32, 32));
                }
                name_shown = name_shown || label->text() == "Quillmark v3.1";
              }
              EXPECT_EQ(icons, 2);
              EXPECT_TRUE(name_shown);
              // The room between the name and OK: version, what the tool is,
              // the licence, and the folder the help files are looked in.
              QStringList texts;
              for (QLabel* label : about->findChildren<QLabel*>()) {
                if (label->pixmap().isNull() && label->isVisible()) texts << label->text();
              }
              QString all = texts.join('\n');
              EXPECT_TRUE(all.contains("Version 3.1.0")) << all.toStdString();
              EXPECT_TRUE(all.contains("Windows Help Compiler")) << all.toStdString();
              EXPECT_TRUE(all.contains("Licence")) << all.toStdString();
              // The current folder, then share/quillmark/ beside the
              // program's folder: this program runs in <build>/tests.
              QString build = QDir(QUILLMARK_BINARY_DIR).canonicalPath();
              EXPECT_TRUE(all.contains("Help files are looked for in:\n" + QDir::currentPath() + "\n" +
                                       build + "/share/quillmark"))
                  << all.toStdString();
              ShellDriver::Screenshot(about, "about_box");
              ShellDriver::Click(driver.DialogControl<QPushButton>(IDOK));
              return true;
            })
      .Then("the box is gone", AboutBoxGone(driver));
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

TEST(AboutBox, OpensFromTheSystemMenuOnARightClickAndClosesWithEsc) {
  ShellDriver driver;
  DismissWelcome(driver)
      .Then("right-click the window", RightClickMainWindow(driver))
      .Then("choose About", [&] { return ShellDriver::ChooseMenuItem("&About..."); })
      .Then("see the About box", AboutBoxShown(driver))
      .Then("press Esc",
            [&] {
              ShellDriver::PressKey(Qt::Key_Escape);
              return true;
            })
      .Then("the box is gone", AboutBoxGone(driver));
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

}  // namespace
