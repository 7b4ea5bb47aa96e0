// The buttons that start a program or open a help file: the settings they
// read, the command lines and show states, the files and help commands.
#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "platform/window_system/window_calls.h"
#include "tests/shell/shell_test_support.h"

namespace {

struct ButtonCase {
  std::string name;
  int id;
  bool configured;     // the settings file holds values
  std::string call;    // "exec" or "help"
  std::string target;  // the command line or help file; $CWD is the current directory
  int mode;            // the show state, or the help command
  friend void PrintTo(const ButtonCase& c, std::ostream* os) { *os << c.name; }
};

class ButtonTest : public ShellTest, public ::testing::WithParamInterface<ButtonCase> {
 protected:
  void Configure() {
    SetSetting("Help Compiler", "HCP", "guide.hpj");
    SetSetting("Errorlog", "ERR", "guide.err");
    SetSetting("Help File", "HELP", "/home/author/help/guide.hlp");
    SetSetting("Text Editor", "EDITOR", "gedit --new-window notes.txt");
  }
  std::string Expanded(std::string text) {
    size_t at = text.find("$CWD");
    if (at != std::string::npos) text.replace(at, 4, folder.path());
    return text;
  }
};

TEST_P(ButtonTest, MakesExactlyItsCall) {
  const ButtonCase& c = GetParam();
  if (c.configured) Configure();
  Welcome();
  script.Press(c.id);
  ExitYes();
  EXPECT_EQ(Run(), 0);
  // The welcome, the button's one call, the question, the three releases.
  EXPECT_EQ(platform.calls, (std::vector<std::string>{"message", c.call, "message", "help", "help",
                                                      "help"}));
  if (c.call == "exec") {
    ASSERT_EQ(platform.execs.size(), 1u);
    EXPECT_EQ(platform.execs[0].command_line, Expanded(c.target));
    EXPECT_EQ(platform.execs[0].show, c.mode);
  } else {
    ASSERT_EQ(platform.helps.size(), 4u);
    EXPECT_EQ(platform.helps[0].file, Expanded(c.target));
    EXPECT_EQ(platform.helps[0].command, static_cast<UINT>(c.mode));
    EXPECT_EQ(platform.helps[0].owner, MainWindow);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, ButtonTest,
    ::testing::Values(
        ButtonCase{"HelpCompiler", 1101, true, "exec", "hcp.exe guide.hpj", SW_SHOWMINIMIZED},
        ButtonCase{"HelpCompilerUnset", 1101, false, "exec", "hcp.exe ", SW_SHOWMINIMIZED},
        ButtonCase{"QuillmarkHelp", 1102, true, "help", "quilmk31.hlp", HELP_INDEX},
        ButtonCase{"QuillmarkHelpUnset", 1102, false, "help", "quilmk31.hlp", HELP_INDEX},
        ButtonCase{"ViewHelp", 1103, true, "help", "/home/author/help/guide.hlp", HELP_INDEX},
        ButtonCase{"ViewHelpUnset", 1103, false, "help", "", HELP_INDEX},
        ButtonCase{"DeskrowHelp", 1104, true, "help", "qlkshell.hlp", HELP_INDEX},
        ButtonCase{"DeskrowHelpUnset", 1104, false, "help", "qlkshell.hlp", HELP_INDEX},
        ButtonCase{"ErrorFile", 1108, true, "exec", "notepad.exe $CWD/guide.err", SW_SHOWNORMAL},
        ButtonCase{"ErrorFileUnset", 1108, false, "exec", "notepad.exe $CWD/", SW_SHOWNORMAL},
        ButtonCase{"TextEditor", 1109, true, "exec", "gedit --new-window notes.txt", SW_SHOWNORMAL},
        ButtonCase{"TextEditorUnset", 1109, false, "exec", "notepad.exe", SW_SHOWNORMAL}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return info.param.name; });

TEST_F(ShellTest, EachPressReadsTheSettingsAnew) {
  SetSetting("Help Compiler", "HCP", "first.hpj");
  Welcome();
  script.Press(1101).Do("change", [this](WindowSystem&) {
    SetSetting("Help Compiler", "HCP", "second.hpj");
    return true;
  });
  script.Press(1101);
  ExitYes();
  Run();
  ASSERT_EQ(platform.execs.size(), 2u);
  EXPECT_EQ(platform.execs[0].command_line, "hcp.exe first.hpj");
  EXPECT_EQ(platform.execs[1].command_line, "hcp.exe second.hpj");
}

TEST_F(ShellTest, AnEmptyEditorSettingIsNotTheDefault) {
  SetSetting("Text Editor", "EDITOR", "");
  Welcome();
  script.Press(1109);
  ExitYes();
  Run();
  ASSERT_EQ(platform.execs.size(), 1u);
  EXPECT_EQ(platform.execs[0].command_line, "");
}

TEST_F(ShellTest, TheNotificationCodeDoesNotMatter) {
  Welcome();
  script.Do("commands", [](WindowSystem&) {
    SendMessage(MainWindow, WM_COMMAND, 1102, MAKELPARAM(0, EN_CHANGE));
    SendMessage(MainWindow, WM_COMMAND, 1104, MAKELPARAM(0, 7));
    return true;
  });
  ExitYes();
  Run();
  ASSERT_EQ(platform.helps.size(), 5u);
  EXPECT_EQ(platform.helps[0].file, "quilmk31.hlp");
  EXPECT_EQ(platform.helps[1].file, "qlkshell.hlp");
}

TEST_F(ShellTest, IdsOutsideTheButtonsDoNothing) {
  SetSetting("Text Editor", "EDITOR", "gedit");
  Welcome();
  script.Do("commands", [](WindowSystem&) {
    for (WPARAM id : {0u, 1u, 2u, 101u, 1099u, 1110u, 1200u, 1203u, 0xFFFFu}) {
      SendMessage(MainWindow, WM_COMMAND, id, 0);
    }
    return true;
  });
  ExitYes();
  Run();
  EXPECT_EQ(platform.calls,
            (std::vector<std::string>{"message", "message", "help", "help", "help"}));
}

TEST_F(ShellTest, PressingAStartButtonTwiceStartsTwoCopies) {
  Welcome();
  script.Press(1109).Press(1109);
  ExitYes();
  Run();
  EXPECT_EQ(platform.execs.size(), 2u);
}

}  // namespace
