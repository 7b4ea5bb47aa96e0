// System menus: the standard items, their graying, and a program's edits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/window_system/window_test_support.h"

namespace {

std::vector<std::string> Texts(const MenuObject* menu) {
  std::vector<std::string> texts;
  for (const MenuItem& item : menu->items()) texts.push_back(item.separator() ? "-" : item.text);
  return texts;
}

std::vector<UINT> Ids(const MenuObject* menu) {
  std::vector<UINT> ids;
  for (const MenuItem& item : menu->items()) ids.push_back(item.id);
  return ids;
}

const MenuItem* Item(const MenuObject* menu, UINT id) {
  for (const MenuItem& item : menu->items()) {
    if (!item.separator() && item.id == id) return &item;
  }
  return nullptr;
}

TEST_F(WindowTest, AWindowHasTheStandardItemsWithMaximizeAtPositionFour) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  const MenuObject* menu = window->system_menu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu, system.GetSystemMenu(window, FALSE));
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"&Restore", "&Move", "&Size", "Mi&nimize",
                                                   "Ma&ximize", "-", "&Close\tAlt+F4", "-",
                                                   "S&witch To...\tCtrl+Esc"}));
  EXPECT_EQ(Ids(menu), (std::vector<UINT>{SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, 0,
                                          SC_CLOSE, 0, SC_TASKLIST}));
  EXPECT_EQ(menu->items()[4].id, SC_MAXIMIZE);
}

TEST_F(WindowTest, ItemsAreGrayedAsTheStateAndStyleSay) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  const MenuObject* menu = window->system_menu();
  // Normal, with a minimize box only, no sizing border.
  EXPECT_TRUE(Item(menu, SC_RESTORE)->grayed());
  EXPECT_FALSE(Item(menu, SC_MOVE)->grayed());
  EXPECT_TRUE(Item(menu, SC_SIZE)->grayed());
  EXPECT_FALSE(Item(menu, SC_MINIMIZE)->grayed());
  EXPECT_TRUE(Item(menu, SC_MAXIMIZE)->grayed());
  EXPECT_FALSE(Item(menu, SC_CLOSE)->grayed());
  EXPECT_FALSE(system.UserChooseSystemCommand(window, SC_RESTORE));
  system.ShowWindow(window, SW_SHOWMINIMIZED);
  EXPECT_FALSE(Item(menu, SC_RESTORE)->grayed());
  EXPECT_TRUE(Item(menu, SC_MINIMIZE)->grayed());
  EXPECT_EQ(view.With("menu").size(), 1u);
}

TEST_F(WindowTest, DeleteByPositionOrCommandAndAppend) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  HMENU menu = system.GetSystemMenu(window, FALSE);
  EXPECT_EQ(system.DeleteMenu(menu, 4, MF_BYPOSITION), TRUE);
  EXPECT_EQ(system.DeleteMenu(menu, SC_TASKLIST, MF_BYCOMMAND), TRUE);
  EXPECT_EQ(system.DeleteMenu(menu, 40, MF_BYPOSITION), FALSE);
  EXPECT_EQ(system.DeleteMenu(menu, 4242, MF_BYCOMMAND), FALSE);
  EXPECT_EQ(system.AppendMenu(menu, MF_SEPARATOR, 0, nullptr), TRUE);
  EXPECT_EQ(system.AppendMenu(menu, MF_STRING, 1201, "&Help"), TRUE);
  EXPECT_EQ(Texts(menu), (std::vector<std::string>{"&Restore", "&Move", "&Size", "Mi&nimize", "-",
                                                   "&Close\tAlt+F4", "-", "-", "&Help"}));
  EXPECT_EQ(view.With("menu").size(), 4u);
  EXPECT_TRUE(system.UserChooseSystemCommand(window, 1201));
  EXPECT_FALSE(system.UserChooseSystemCommand(window, SC_MAXIMIZE));
  EXPECT_FALSE(system.UserChooseSystemCommand(window, SC_TASKLIST));
}

TEST_F(WindowTest, RevertingGivesTheStandardMenuBack) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  HMENU menu = system.GetSystemMenu(window, FALSE);
  system.DeleteMenu(menu, 0, MF_BYPOSITION);
  EXPECT_EQ(system.GetSystemMenu(window, TRUE), nullptr);
  EXPECT_EQ(window->system_menu()->items().size(), 9u);
}

TEST_F(WindowTest, ADialogHasMoveAndClose) {
  procedures.handle = [](HWND dialog, UINT message, WPARAM, LPARAM, LRESULT& result) {
    if (message != WM_INITDIALOG) return false;
    EXPECT_EQ(Texts(dialog->system_menu()),
              (std::vector<std::string>{"&Move", "&Close\tAlt+F4"}));
    CurrentWindowSystem().EndDialog(dialog, 9);
    result = TRUE;
    return true;
  };
  EXPECT_EQ(system.DialogBox(nullptr, "Config", nullptr, TestDialogProc), 9);
}

TEST_F(WindowModelTest, AWindowWithoutSystemMenuStyleHasNone) {
  // Message boxes carry no system menu; closing one goes through UserClose.
  script.Do("no menu", [](WindowSystem& s) {
    HWND box = s.TopMessageBox();
    return box != nullptr && box->system_menu() == nullptr &&
           !s.UserChooseSystemCommand(box, SC_CLOSE) && s.UserClose(box);
  });
  EXPECT_EQ(system.RunMessageBox(nullptr, "text", "caption", MB_OK), IDOK);
}

}  // namespace
