// Command lines that do not fit their 250-character buffer are refused, and
// the error file's directory is used whole.
#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/program_name.h"
#include "shell/commands.h"
#include "tests/shell/shell_test_support.h"

namespace {

struct LengthCase {
  std::string name;
  int id;
  const char* section;
  const char* key;
  size_t value_length;  // chosen for a command line of `line_length` characters
  size_t line_length;
  bool started;
  friend void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }
};

class CommandLineLengthTest : public ShellTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(CommandLineLengthTest, AtMost249CharactersAreStarted) {
  const LengthCase& c = GetParam();
  SetSetting(c.section, c.key, std::string(c.value_length, 'n'));
  Welcome();
  script.Press(c.id);
  ExitYes();
  ::testing::internal::CaptureStderr();
  Run();
  std::string errors = ::testing::internal::GetCapturedStderr();
  // View Help shows a file; the others start a command line.
  bool view_help = c.id == 1103;
  size_t shown = 0;
  for (const RecordingPlatform::Help& help : platform.helps) shown += help.command == HELP_INDEX;
  if (c.started) {
    if (view_help) {
      EXPECT_EQ(shown, 1u);
    } else {
      ASSERT_EQ(platform.execs.size(), 1u);
      EXPECT_EQ(platform.execs[0].command_line.size(), c.line_length);
    }
    EXPECT_EQ(errors, "");
  } else {
    EXPECT_TRUE(platform.execs.empty());
    EXPECT_EQ(shown, 0u);
    std::string what = view_help ? ": not shown: the help file name has " : ": not started: the command line has ";
    EXPECT_EQ(errors.rfind(ProgramName() + what + std::to_string(c.line_length) +
                               " characters, more than 249",
                           0),
              0u)
        << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1);
  }
}

// "hcp.exe " is 8 characters; "notepad.exe " 12, then the directory and '/'.
size_t ErrorFileValue(size_t line_length) {
  return line_length - 12 - std::filesystem::current_path().string().size() - 1;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, CommandLineLengthTest,
    ::testing::Values(
        LengthCase{"HelpCompiler249", 1101, "Help Compiler", "HCP", 241, 249, true},
        LengthCase{"HelpCompiler250", 1101, "Help Compiler", "HCP", 242, 250, false},
        LengthCase{"HelpCompiler257", 1101, "Help Compiler", "HCP", 300, 257, false},
        // Read whole: a longer line is refused, not cut to 249 and started.
        LengthCase{"TextEditor249", 1109, "Text Editor", "EDITOR", 249, 249, true},
        LengthCase{"TextEditor250", 1109, "Text Editor", "EDITOR", 250, 250, false},
        LengthCase{"TextEditor1000", 1109, "Text Editor", "EDITOR", 1000, 1000, false},
        LengthCase{"ViewHelp249", 1103, "Help File", "HELP", 249, 249, true},
        LengthCase{"ViewHelp250", 1103, "Help File", "HELP", 250, 250, false}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

TEST_F(ShellTest, ErrorFileLinesOfMoreThan249CharactersAreRefused) {
  for (size_t length : {249u, 250u}) {
    SetSetting("Errorlog", "ERR", std::string(ErrorFileValue(length), 'e'));
    platform.execs.clear();
    ::testing::internal::CaptureStderr();
    QLKShell_OnCommand(nullptr, 1108, nullptr, 0);
    std::string errors = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(platform.execs.size(), length == 249 ? 1u : 0u) << length;
    EXPECT_EQ(errors.empty(), length == 249) << errors;
  }
}

TEST_F(ShellTest, TheErrorFilesDirectoryIsNotCut) {
  std::string deep = folder.path() + "/" + std::string(60, 'd') + "/" + std::string(60, 'e');
  std::filesystem::create_directories(deep);
  std::filesystem::current_path(deep);
  SetSetting("Errorlog", "ERR", "guide.err");
  Welcome();
  script.Press(1108);
  ExitYes();
  Run();
  ASSERT_EQ(platform.execs.size(), 1u);
  EXPECT_GT(deep.size(), 79u);
  EXPECT_EQ(platform.execs[0].command_line, "notepad.exe " + deep + "/guide.err");
}

// A folder with blanks in its name is put into the line as it is; Notepad
// takes the rest of the line as one file name (see the process tests).
TEST_F(ShellTest, TheErrorFileInAFolderWithBlanksIsOneName) {
  std::string folder_with_blanks = folder.path() + "/my docs";
  std::filesystem::create_directories(folder_with_blanks);
  std::filesystem::current_path(folder_with_blanks);
  SetSetting("Errorlog", "ERR", "guide.err");
  QLKShell_OnCommand(nullptr, 1108, nullptr, 0);
  ASSERT_EQ(platform.execs.size(), 1u);
  EXPECT_EQ(platform.execs[0].command_line, "notepad.exe " + folder_with_blanks + "/guide.err");
  EXPECT_EQ(platform.execs[0].show, SW_SHOWNORMAL);
}

// The root's name already ends in the separator, and one more is added.
TEST_F(ShellTest, InTheRootTheErrorFileHasTwoSeparators) {
  SetSetting("Errorlog", "ERR", "guide.err");
  std::filesystem::current_path("/");
  QLKShell_OnCommand(nullptr, 1108, nullptr, 0);
  ASSERT_EQ(platform.execs.size(), 1u);
  EXPECT_EQ(platform.execs[0].command_line, "notepad.exe //guide.err");
}

TEST_F(ShellTest, StartCommandLineStartsWhatFits) {
  EXPECT_EQ(StartCommandLine(std::string(249, 'x'), SW_SHOWNORMAL), 33u);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(StartCommandLine(std::string(250, 'x'), SW_SHOWNORMAL), 0u);
  ::testing::internal::GetCapturedStderr();
  ASSERT_EQ(platform.execs.size(), 1u);
  EXPECT_EQ(platform.execs[0].show, SW_SHOWNORMAL);
}

}  // namespace
