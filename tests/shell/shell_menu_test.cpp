// The main window's system menu: the edit made once, the three added
// commands, and default processing for every other command.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "platform/window_system/window_calls.h"
#include "tests/shell/shell_test_support.h"

namespace {

struct Item {
  UINT id;
  std::string text;
  friend bool operator==(const Item&, const Item&) = default;
};

std::vector<Item> MenuOf(HWND window) {
  std::vector<Item> items;
  for (const MenuItem& item : window->system_menu()->items()) {
    items.push_back({item.id, item.separator() ? "-" : item.text});
  }
  return items;
}

const std::vector<Item> kEditedMenu{
    {SC_RESTORE, "&Restore"},    {SC_MOVE, "&Move"}, {SC_SIZE, "&Size"},
    {SC_MINIMIZE, "Mi&nimize"},  {0, "-"},           {SC_CLOSE, "&Close\tAlt+F4"},
    {0, "-"},                    {SC_TASKLIST, "S&witch To...\tCtrl+Esc"},
    {0, "-"},                    {1201, "&Deskrow Help"},
    {1200, "Quill&mark v3.1 Help"}, {1203, "&About..."},
};

TEST_F(ShellTest, CreationRemovesMaximizeAndAddsThreeItems) {
  Welcome();
  script.Do("menu", [](WindowSystem& s) {
    EXPECT_EQ(MenuOf(MainWindow), kEditedMenu);
    return !s.UserChooseSystemCommand(MainWindow, SC_MAXIMIZE);
  });
  ExitYes();
  Run();
  EXPECT_EQ(s, 1);
}

TEST_F(ShellTest, RepeatedUseNeverAddsItemsAgain) {
  Welcome();
  for (int round = 0; round < 3; ++round) {
    script.Choose(1201).Choose(1200).Choose(1203).Press(IDOK);
  }
  script.Do("menu", [](WindowSystem&) { return MenuOf(MainWindow) == kEditedMenu; });
  ExitYes();
  Run();
  EXPECT_EQ(s, 1);
}

TEST_F(ShellTest, TheEditIsMadeOncePerRun) {
  // A window made while s is already 1 keeps the standard menu.
  s = 1;
  Welcome();
  script.Do("menu", [](WindowSystem&) {
    return MainWindow->system_menu()->items().size() == 9u &&
           MainWindow->system_menu()->items()[4].id == SC_MAXIMIZE;
  });
  ExitYes();
  Run();
  EXPECT_EQ(s, 1);
}

struct HelpItemCase {
  UINT command;
  std::string file;
  friend void PrintTo(const HelpItemCase& c, std::ostream* os) { *os << c.command; }
};

class HelpItemTest : public ShellTest, public ::testing::WithParamInterface<HelpItemCase> {};

TEST_P(HelpItemTest, OpensTheHelpFileAtItsIndex) {
  Welcome();
  script.Choose(GetParam().command);
  ExitYes();
  Run();
  EXPECT_EQ(platform.calls, (std::vector<std::string>{"message", "help", "message", "help", "help",
                                                      "help"}));
  ASSERT_FALSE(platform.helps.empty());
  EXPECT_EQ(platform.helps[0].owner, MainWindow);
  EXPECT_EQ(platform.helps[0].file, GetParam().file);
  EXPECT_EQ(platform.helps[0].command, HELP_INDEX);
}

INSTANTIATE_TEST_SUITE_P(Items, HelpItemTest,
                         ::testing::Values(HelpItemCase{1200, "quilmk31.hlp"},
                                           HelpItemCase{1201, "qlkshell.hlp"}));

TEST_F(ShellTest, TheAboutItemRunsTheAboutBox) {
  Welcome();
  script.Choose(1203).Do("about", [](WindowSystem& s) {
    HWND about = s.ActiveWindow();
    return about->kind() == WindowKind::Dialog && about->caption() == "About Quillmark v3.1" &&
           about->owner() == MainWindow;
  });
  script.Press(IDOK);
  ExitYes();
  Run();
  EXPECT_EQ(view.With("modal"), (std::vector<std::string>{"modal About Quillmark v3.1",
                                                          "modal end About Quillmark v3.1 1"}));
  EXPECT_EQ(system.LiveProcInstances(), 0);
}

TEST_F(ShellTest, OtherSystemCommandsGetTheDefaultProcessing) {
  Welcome();
  script.Choose(SC_MINIMIZE)
      .Do("minimized", [](WindowSystem&) { return MainWindow->show_state() == ShowState::Minimized; })
      .Choose(SC_RESTORE)
      .Do("restored", [](WindowSystem&) { return MainWindow->show_state() == ShowState::Normal; })
      .Choose(SC_MOVE)
      .Do("moving", [](WindowSystem&) { return MainWindow->tracking() == SC_MOVE; })
      .Do("sent commands", [](WindowSystem&) {
        // Compared whole: 1202 and 1206 are 1200 with low bits set, not
        // the help item.
        EXPECT_EQ(SendMessage(MainWindow, WM_SYSCOMMAND, 1202, 0), 0);
        EXPECT_EQ(SendMessage(MainWindow, WM_SYSCOMMAND, 1206, 0), 0);
        return true;
      });
  script.Choose(SC_CLOSE).Answer(IDYES);
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(MessageLines(), (std::vector<std::string>{"WELCOME!", kQuitText}));
  // Only the three releases: the help items were not taken.
  EXPECT_EQ(platform.helps.size(), 3u);
}

}  // namespace
