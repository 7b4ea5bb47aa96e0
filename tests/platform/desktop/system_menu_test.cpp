// The system menu on the desktop, offered on a right click and on
// Alt+Space: its items as the model holds them, and the standard and the
// added commands going through the program.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QWindow>

#include <functional>

#include "shell/main_window.h"
#include "tests/platform/desktop/shell_driver.h"

namespace {

QStringList MenuTexts(const QMenu& menu) {
  QStringList texts;
  for (QAction* action : menu.actions()) texts << (action->isSeparator() ? "-" : action->text());
  return texts;
}

// Right-clicks the window and chooses Move; `before` gets the window's place
// as the move starts.
void StartMoveFromTheMenu(ShellDriver& driver, QPoint& before) {
  driver.Then("right-click the window", RightClickMainWindow(driver))
      .Then("choose Move", [&driver, &before] {
        before = driver.MainWidget()->pos();
        return ShellDriver::ChooseMenuItem("&Move");
      });
}

TEST(SystemMenu, ARightClickOffersTheModelsItemsWithMaximizeRemovedAndThreeAdded) {
  ShellDriver driver;
  DismissWelcome(driver)
      .Then("right-click the window", RightClickMainWindow(driver))
      .Then("see the system menu",
            [&] {
              QMenu* menu = ShellDriver::OpenMenu();
              if (menu == nullptr) return false;
              QStringList expected{"&Restore", "&Move",          "&Size", "Mi&nimize",
                                   "-",        "&Close\tAlt+F4", "-",     "S&witch To...\tCtrl+Esc",
                                   "-",        "&Deskrow Help",  "Quill&mark v3.1 Help", "&About..."};
              EXPECT_EQ(MenuTexts(*menu), expected);
              EXPECT_FALSE(menu->actions()[0]->isEnabled());  // Restore: the window is normal
              EXPECT_FALSE(menu->actions()[2]->isEnabled());  // Size: no sizing border
              EXPECT_TRUE(menu->actions()[3]->isEnabled());
              ShellDriver::Screenshot(menu, "system_menu");
              return true;
            })
      .Then("close the menu with Esc",
            [&] {
              QTest::keyClick(ShellDriver::OpenMenu(), Qt::Key_Escape);
              return true;
            })
      .Then("the menu is gone", [&] { return ShellDriver::OpenMenu() == nullptr; });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

TEST(SystemMenu, AltSpaceOpensTheSystemMenuWhoseCloseAsksTheQuestion) {
  ShellDriver driver;
  DismissWelcome(driver)
      .Then("press Alt+Space",
            OnMainWindow(driver, [&] { QTest::keyClick(driver.MainWidget(), Qt::Key_Space, Qt::AltModifier); }))
      .Then("choose Close", [&] { return ShellDriver::ChooseMenuItem("&Close\tAlt+F4"); })
      .Then("answer Yes to the question", AnswerBox(driver, IDYES));
  EXPECT_EQ(driver.Run(), 0);
}

TEST(SystemMenu, TheAddedHelpItemsOpenTheHelpFiles) {
  ShellDriver driver;
  DismissWelcome(driver)
      .Then("right-click the window", RightClickMainWindow(driver))
      .Then("choose the shell's help", [&] { return ShellDriver::ChooseMenuItem("&Deskrow Help"); })
      .Then("right-click the window again", RightClickMainWindow(driver))
      .Then("choose the product's help",
            [&] { return ShellDriver::ChooseMenuItem("Quill&mark v3.1 Help"); })
      .Then("both were asked for, and the closed menus are gone", [&] {
        if (driver.programs().helps.size() != 2) return false;
        EXPECT_TRUE(driver.MainWidget()->findChildren<QMenu*>().isEmpty());
        return true;
      });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
  ASSERT_GE(driver.programs().helps.size(), 2u);
  EXPECT_EQ(driver.programs().helps[0].file, "qlkshell.hlp");
  EXPECT_EQ(driver.programs().helps[0].command, HELP_INDEX);
  EXPECT_EQ(driver.programs().helps[1].file, "quilmk31.hlp");
}

TEST(SystemMenu, MinimizeFromTheMenuAndRestoreFromTheDesktop) {
  ShellDriver driver;
  DismissWelcome(driver)
      .Then("right-click the window", RightClickMainWindow(driver))
      .Then("choose Minimize", [&] { return ShellDriver::ChooseMenuItem("Mi&nimize"); })
      .Then("the window is minimized",
            [&] {
              if (MainWindow->show_state() != ShowState::Minimized) return false;
              return driver.MainWidget()->windowHandle()->windowStates().testFlag(Qt::WindowMinimized);
            })
      .Then("the taskbar restores it",
            [&] {
              EXPECT_TRUE(driver.MainWidget()->isMinimized());
              driver.MainWidget()->windowHandle()->showNormal();  // as the window system would
              return true;
            })
      .Then("the model follows", [&] { return MainWindow->show_state() == ShowState::Normal; });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

TEST(SystemMenu, MoveFromTheMenuFollowsTheArrowKeys) {
  ShellDriver driver;
  QPoint before;
  DismissWelcome(driver);
  StartMoveFromTheMenu(driver, before);
  driver
      .Then("press Right twice and Enter",
            [&] {
              if (MainWindow->tracking() != SC_MOVE) return false;
              QTest::keyClick(driver.MainWidget(), Qt::Key_Right);
              QTest::keyClick(driver.MainWidget(), Qt::Key_Right);
              QTest::keyClick(driver.MainWidget(), Qt::Key_Return);
              return true;
            })
      .Then("the model has the new place", [&] {
        if (MainWindow->tracking() != 0) return false;
        EXPECT_EQ(driver.MainWidget()->pos(), before + QPoint(2 * MoveTracker::kKeyStep, 0));
        // 16 pixels at 6 pixels per 4 units: 11 units further right.
        EXPECT_EQ(MainWindow->rect().x, 180 + 11);
        EXPECT_EQ(MainWindow->rect().y, 342);
        return true;
      });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

TEST(SystemMenu, MoveFromTheMenuFollowsTheMouseUntilAClick) {
  ShellDriver driver;
  QPoint before;
  DismissWelcome(driver);
  StartMoveFromTheMenu(driver, before);
  driver
      .Then("move the mouse by 30, 20 and click",
            [&] {
              if (MainWindow->tracking() != SC_MOVE) return false;
              QTest::mouseMove(driver.MainWidget(), QPoint(10, 10));
              QTest::mouseMove(driver.MainWidget(), QPoint(40, 30));
              // The window followed: the pointer now rests at 10, 10 in it.
              QTest::mouseClick(driver.MainWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
              return true;
            })
      .Then("the model has the new place", [&] {
        if (MainWindow->tracking() != 0) return false;
        EXPECT_EQ(driver.MainWidget()->pos(), before + QPoint(30, 20));
        EXPECT_EQ(MainWindow->rect().x, 180 + 20);  // 30 pixels at 6 per 4 units
        EXPECT_EQ(MainWindow->rect().y, 342 + 13);  // 20 pixels at 12 per 8 units, rounded
        EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
        return true;
      });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
}

// Under a window manager Alt+Space and the title bar's icon open the
// manager's own menu; the program's menu is offered the way desktop users
// look for one: the context-menu key, Shift+F10, a right click anywhere.
struct MenuWay {
  const char* name;
  std::function<void(ShellDriver&)> open;
};

const MenuWay kMenuWays[] = {
    {"the context-menu key on the focused button",
     [](ShellDriver&) { ShellDriver::PressKey(Qt::Key_Menu); }},
    {"Shift+F10 on the focused button",
     [](ShellDriver&) { ShellDriver::PressKey(Qt::Key_F10, Qt::ShiftModifier); }},
    {"the context-menu key on the window",
     [](ShellDriver& driver) { QTest::keyClick(driver.MainWidget(), Qt::Key_Menu); }},
    {"a right click on the lower row's last button",
     [](ShellDriver& driver) { ShellDriver::Click(driver.MainButton(1107), Qt::RightButton); }},
};

TEST(SystemMenu, TheContextMenuKeyShiftF10AndARightClickAnywhereOpenIt) {
  for (const MenuWay& way : kMenuWays) {
    SCOPED_TRACE(way.name);
    ShellDriver driver;
    DismissWelcome(driver)
        .Then(way.name, [&] {
          if (driver.ShownMessageBox() != nullptr || MainWindow == nullptr) return false;
          if (QApplication::focusWidget() == nullptr) return false;
          way.open(driver);
          return true;
        })
        .Then("choose About from the menu", [&] { return ShellDriver::ChooseMenuItem("&About..."); })
        .Then("the About box opened", [&] {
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

}  // namespace
