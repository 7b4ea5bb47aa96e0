// Window classes, windows made from templates, show states, destruction.
#include "platform/window_system/window_system.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/platform/window_system/window_test_support.h"

namespace {

TEST_F(WindowModelTest, RegisterClassRefusesADuplicateNameWhateverItsCase) {
  WNDCLASS window_class;
  window_class.lpfnWndProc = TestWindowProc;
  window_class.lpszClassName = "Sample";
  EXPECT_NE(system.RegisterClass(window_class), 0);
  window_class.lpszClassName = "SAMPLE";
  EXPECT_EQ(system.RegisterClass(window_class), 0);
  ASSERT_NE(system.FindClass("sample"), nullptr);
  EXPECT_STREQ(system.FindClass("sample")->lpszClassName, "Sample");
}

TEST_F(WindowModelTest, RegisterClassRefusesAClassWithoutProcedureOrName) {
  WNDCLASS window_class;
  window_class.lpszClassName = "NoProcedure";
  EXPECT_EQ(system.RegisterClass(window_class), 0);
  window_class.lpszClassName = nullptr;
  window_class.lpfnWndProc = TestWindowProc;
  EXPECT_EQ(system.RegisterClass(window_class), 0);
}

TEST_F(WindowModelTest, CreateDialogNeedsTheClassTheTemplateNames) {
  EXPECT_EQ(system.CreateDialog(nullptr, "QLKShell", nullptr, nullptr), nullptr);
  EXPECT_EQ(system.CreateDialog(nullptr, "NoSuchTemplate", nullptr, nullptr), nullptr);
  EXPECT_TRUE(view.events.empty());
}

TEST_F(WindowTest, CreateSendsCreateBeforeTheControlsThenInitDialog) {
  HWND window = system.CreateDialog(nullptr, "qlkshell", nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(procedures.received.size(), 2u);
  EXPECT_EQ(procedures.received[0].message, WM_CREATE);
  EXPECT_EQ(procedures.received[0].children, 0u);
  EXPECT_EQ(procedures.received[1].message, WM_INITDIALOG);
  EXPECT_EQ(procedures.received[1].children, 10u);
  // The procedure answered WM_INITDIALOG with 0: the window keeps the focus.
  EXPECT_EQ(window->focus(), window);
  EXPECT_EQ(view.events, (std::vector<std::string>{"created Quillmark v3.1"}));
}

TEST_F(WindowTest, TheWindowHasTheTemplatesControlsInTemplateOrder) {
  HWND window = system.CreateDialog(nullptr, "QLKShell", nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->kind(), WindowKind::TopLevel);
  EXPECT_EQ(window->caption(), "Quillmark v3.1");
  EXPECT_EQ(window->rect(), (DialogRect{180, 342, 247, 29}));
  EXPECT_EQ(window->window_class(), system.FindClass("QLKShell"));
  EXPECT_EQ(window->show_state(), ShowState::Hidden);
  std::vector<int> ids;
  for (HWND child : window->children()) {
    EXPECT_EQ(child->kind(), WindowKind::Control);
    EXPECT_EQ(child->parent(), window);
    EXPECT_TRUE(child->visible());
    ids.push_back(child->id());
  }
  EXPECT_EQ(ids, (std::vector<int>{1100, 1101, 1102, 1104, 1105, 1106, 1107, 1109, 1108, 1103}));
  HWND help = system.GetDlgItem(window, 1104);
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->text(), " Deskrow Help");
  EXPECT_EQ(help->rect(), (DialogRect{98, 14, 50, 15}));
  EXPECT_EQ(system.GetDlgItem(window, 1110), nullptr);
}

TEST_F(WindowTest, CreateFailsWhenCreateAnswersMinusOne) {
  procedures.handle = [](HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
    result = -1;
    return message == WM_CREATE;
  };
  EXPECT_EQ(system.CreateDialog(nullptr, "QLKShell", nullptr, nullptr), nullptr);
  EXPECT_TRUE(view.events.empty());
  EXPECT_TRUE(system.Windows().empty());
}

struct ShowCase {
  int show;
  ShowState state;
  friend void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.show; }
};

class ShowWindowTest : public WindowTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowWindowTest, ShowCommandsSetTheState) {
  HWND window = system.CreateDialog(nullptr, "QLKShell", nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(system.ShowWindow(window, GetParam().show), FALSE);  // was hidden
  EXPECT_EQ(window->show_state(), GetParam().state);
}

INSTANTIATE_TEST_SUITE_P(
    States, ShowWindowTest,
    ::testing::Values(ShowCase{SW_HIDE, ShowState::Hidden}, ShowCase{SW_SHOWNORMAL, ShowState::Normal},
                      ShowCase{SW_SHOWMINIMIZED, ShowState::Minimized},
                      ShowCase{SW_SHOWMAXIMIZED, ShowState::Maximized},
                      ShowCase{SW_SHOW, ShowState::Normal}, ShowCase{SW_MINIMIZE, ShowState::Minimized},
                      ShowCase{SW_RESTORE, ShowState::Normal}));

TEST_F(WindowTest, ShowWindowTellsTheViewsOnlyOfChanges) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(system.ShowWindow(window, SW_SHOWNORMAL), TRUE);
  system.ShowWindow(window, SW_SHOWMINIMIZED);
  EXPECT_EQ(view.With("shown"), (std::vector<std::string>{"shown Quillmark v3.1 normal",
                                                          "shown Quillmark v3.1 minimized"}));
  EXPECT_EQ(system.ActiveWindow(), window);
}

TEST_F(WindowTest, DestroySendsDestroyAndTakesTheControlsAlong) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  HWND button = system.GetDlgItem(window, 1100);
  system.PostMessage(window, WM_USER, 0, 0);
  EXPECT_EQ(system.DestroyWindow(window), TRUE);
  EXPECT_EQ(procedures.Messages(WM_DESTROY).size(), 1u);
  EXPECT_FALSE(system.IsWindow(window));
  EXPECT_FALSE(system.IsWindow(button));
  EXPECT_EQ(view.events.back(), "destroyed Quillmark v3.1");
  EXPECT_EQ(system.DestroyWindow(window), FALSE);
  EXPECT_EQ(system.SendMessage(window, WM_USER, 0, 0), 0);
  EXPECT_EQ(system.ActiveWindow(), nullptr);
  // The message posted to it went with it: the loop finds only the quit.
  system.PostQuitMessage(3);
  size_t before = procedures.received.size();
  EXPECT_EQ(RunLoop(), 3);
  EXPECT_EQ(procedures.received.size(), before);
}

TEST_F(WindowTest, HandleWordsStandForLiveWindowsOnly) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  HWND button = system.GetDlgItem(window, 1107);
  EXPECT_NE(button->handle_word(), 0);
  EXPECT_NE(button->handle_word(), window->handle_word());
  EXPECT_EQ(system.WindowFromHandleWord(button->handle_word()), button);
  WORD word = button->handle_word();
  system.DestroyWindow(window);
  EXPECT_EQ(system.WindowFromHandleWord(word), nullptr);
  EXPECT_EQ(system.WindowFromHandleWord(0), nullptr);
}

TEST_F(WindowTest, WindowTextsAreCutToTheCapacity) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  char buffer[6];
  EXPECT_EQ(system.GetDlgItemText(window, 1101, buffer, sizeof buffer), 5);
  EXPECT_STREQ(buffer, " Help");
  EXPECT_EQ(system.SetDlgItemText(window, 1101, "HC"), TRUE);
  EXPECT_EQ(system.GetDlgItemText(window, 1101, buffer, sizeof buffer), 2);
  EXPECT_STREQ(buffer, "HC");
  EXPECT_EQ(view.events.back(), "text 1101 HC");
  EXPECT_EQ(system.SetDlgItemText(window, 42, "x"), FALSE);
  EXPECT_EQ(system.GetDlgItemText(window, 42, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(WindowModelTest, IconsAndStockObjectsAreLoadedOnce) {
  HICON icon = system.LoadIcon(nullptr, "QLK25K");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon, system.LoadIcon(nullptr, "qlk25k"));
  EXPECT_EQ(icon->image, FindIcon("qlk25k"));
  EXPECT_EQ(system.LoadIcon(nullptr, "nothing"), nullptr);
  HGDIOBJ brush = system.GetStockObject(BLACK_BRUSH);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->stock, BLACK_BRUSH);
  EXPECT_EQ(brush, system.GetStockObject(BLACK_BRUSH));
  EXPECT_NE(brush, system.GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(system.GetStockObject(99), nullptr);
}

TEST_F(WindowTest, EnableWindowTellsTheViews) {
  HWND window = MakeMain();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(system.EnableWindow(window, FALSE), FALSE);
  EXPECT_FALSE(window->enabled());
  EXPECT_EQ(system.EnableWindow(window, TRUE), TRUE);
  EXPECT_EQ(view.With("enabled"), (std::vector<std::string>{"enabled Quillmark v3.1 0",
                                                            "enabled Quillmark v3.1 1"}));
}

}  // namespace
