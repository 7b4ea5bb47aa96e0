// What quillmark tells the user beyond success and failure: usage errors,
// warnings of configure and of compile, and --werror.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "compiler/build_driver.h"
#include "tests/support/test_folder.h"

namespace {

class MessagesTest : public FolderTest {
 protected:
  RunResult Quillmark(const std::string& arguments) { return RunProgram("quillmark", arguments); }
  std::string Settings() { return ReadFile(folder.path() + "/config/quillmark/QuilMk31.ini"); }
};

struct UsageCase {
  const char* arguments;
  const char* err;
};

TEST_F(MessagesTest, UsageErrorsNameTheProgramTheWordAndTheHelp) {
  const UsageCase cases[] = {
      {"", "quillmark: no command given\nTry 'quillmark --help' for more information.\n"},
      {"compil guide", "quillmark: unknown command 'compil'\nTry 'quillmark --help' for more information.\n"},
      {"--bogus", "quillmark: unknown option '--bogus'\nTry 'quillmark --help' for more information.\n"},
      {"compile a b",
       "quillmark compile: The following argument was not expected: b\n"
       "Try 'quillmark compile --help' for more information.\n"},
      {"compile --wrong",
       "quillmark compile: The following argument was not expected: --wrong\n"
       "Try 'quillmark compile --help' for more information.\n"},
      {"configure",
       "quillmark configure: NAME is required\nTry 'quillmark configure --help' for more information.\n"},
  };
  for (const UsageCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    RunResult run = Quillmark(c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

struct NameCase {
  const char* name;
  const char* stored;  // [Root] File
  const char* err;
};

TEST_F(MessagesTest, ConfigureWarnsOfANameTheDialogWouldNotExpect) {
  std::filesystem::create_directory("examples");
  const NameCase cases[] = {
      {"guide", "guide", ""},
      {"Straße_1", "Straße_1", ""},
      {"instructions", "instruct",
       "quillmark: warning: the name 'instructions' is longer than 8 characters\n"
       "quillmark: warning: storing 'instruct': the metascript instruct.src, the help file instruct.hlp\n"},
      {"guide.src", "guide.sr",
       "quillmark: warning: the name 'guide.src' is longer than 8 characters\n"
       "quillmark: warning: the name 'guide.src' carries an extension\n"
       "quillmark: warning: storing 'guide.sr': the metascript guide.sr.src, the help file guide.sr.hlp\n"},
      {"a.b", "a.b",
       "quillmark: warning: the name 'a.b' carries an extension\n"
       "quillmark: warning: storing 'a.b': the metascript a.b.src, the help file a.b.hlp\n"},
      {"d/guide", "d/guide",
       "quillmark: warning: the name 'd/guide' names a folder\n"
       "quillmark: warning: storing 'd/guide': the metascript d/guide.src, the help file d/guide.hlp\n"},
      {"examples", "examples",
       "quillmark: warning: the name 'examples' names a folder\n"
       "quillmark: warning: storing 'examples': the metascript examples.src, the help file examples.hlp\n"},
  };
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.name);
    RunResult run = Quillmark(std::string("configure '") + c.name + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, c.err);
    EXPECT_NE(Settings().find(std::string("File=") + c.stored + "\n"), std::string::npos);
    EXPECT_NE(Settings().find(std::string("QLK=") + c.stored + ".src\n"), std::string::npos);
  }
}

const char kFaulty[] = ".TOPIC a\n.TITEL First\n{\\b open\n.INCLUDE part.src\nlost\n";
const char kFaultyWarnings[] =
    "GUIDE.SRC:2: warning: '.TITEL' is not a command; the line is topic text (did you mean .TITLE?)\n"
    "GUIDE.SRC:3: warning: 1 '{' still open at the end of the topic; the topic file will be broken\n"
    "GUIDE.SRC:5: warning: this line and those after it are never read: the .INCLUDE on line 4 "
    "does not return\n";

TEST_F(MessagesTest, CompileWarnsAndWritesWhatItWouldHaveWritten) {
  WriteFile("part.src", "text\n");
  WriteFile("guide.src", kFaulty);
  RunResult run = Quillmark("compile guide");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, kFaultyWarnings);
  std::string rtf = ReadFile("GUIDE.RTF");
  std::string hpj = ReadFile("GUIDE.HPJ");
  std::string hhh = ReadFile("GUIDE.HHH");
  EXPECT_NE(rtf.find(".TITEL First"), std::string::npos);

  // The same bytes as the build alone writes.
  std::filesystem::remove("GUIDE.RTF");
  std::filesystem::remove("GUIDE.HPJ");
  std::filesystem::remove("GUIDE.HHH");
  ASSERT_EQ(MakeHelp("guide"), 1);
  EXPECT_EQ(ReadFile("GUIDE.RTF"), rtf);
  EXPECT_EQ(ReadFile("GUIDE.HPJ"), hpj);
  EXPECT_EQ(ReadFile("GUIDE.HHH"), hhh);
}

TEST_F(MessagesTest, WerrorStopsBeforeAnyFileIsWritten) {
  WriteFile("part.src", "text\n");
  WriteFile("guide.src", ".TOPIC a\nGood.\n");
  ASSERT_EQ(Quillmark("compile guide --werror").status, 0);
  std::string rtf = ReadFile("GUIDE.RTF");
  std::string hpj = ReadFile("GUIDE.HPJ");
  std::string hhh = ReadFile("GUIDE.HHH");

  WriteFile("guide.src", kFaulty);
  RunResult run = Quillmark("compile guide --werror");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  std::string errors = kFaultyWarnings;
  for (size_t at = errors.find(": warning: "); at != std::string::npos; at = errors.find(": warning: ")) {
    errors.replace(at, 11, ": error: ");
  }
  EXPECT_EQ(run.err, errors + "quillmark: GUIDE.SRC: not built: warnings are errors with --werror\n");
  EXPECT_EQ(ReadFile("GUIDE.RTF"), rtf);
  EXPECT_EQ(ReadFile("GUIDE.HPJ"), hpj);
  EXPECT_EQ(ReadFile("GUIDE.HHH"), hhh);

  // The stored metascript is checked too.
  ASSERT_EQ(Quillmark("configure guide").status, 0);
  EXPECT_EQ(Quillmark("compile --werror").status, 1);
  EXPECT_EQ(ReadFile("GUIDE.RTF"), rtf);
}

// The README's first help file compiles without a warning into what the
// README says it does.
TEST_F(MessagesTest, TheReadmesFirstHelpFileIsWhatItSays) {
  std::string readme = ReadFile(std::string(QUILLMARK_SOURCE_DIR) + "/README.md");
  size_t at = readme.find("Save this as `first.src`");
  ASSERT_NE(at, std::string::npos);
  at = readme.find("\n\n", at) + 2;
  std::string script;
  while (readme.compare(at, 4, "    ") == 0 || readme.compare(at, 1, "\n") == 0) {
    size_t end = readme.find('\n', at) + 1;
    if (readme.compare(at, 1, "\n") == 0 && readme.compare(end, 4, "    ") != 0) break;
    script += readme.compare(at, 4, "    ") == 0 ? readme.substr(at + 4, end - at - 4) : "\n";
    at = end;
  }
  ASSERT_NE(script.find(".TOPIC term\n"), std::string::npos) << script;
  WriteFile("first.src", script);
  RunResult run = Quillmark("compile first");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  std::string rtf = ReadFile("FIRST.RTF");
  EXPECT_NE(rtf.find("{\\uldb Using the program}{\\v using}"), std::string::npos);
  EXPECT_NE(rtf.find("{\\ul status line}{\\v term}"), std::string::npos);
  std::string hhh = ReadFile("FIRST.HHH");
  EXPECT_NE(hhh.find("#define contents\t\t2\r\n#define using\t\t\t3\r\n#define term\t\t\t4\r\n"),
            std::string::npos);
  EXPECT_NE(ReadFile("FIRST.HPJ").find("TITLE=My First Help\r\n"), std::string::npos);
}

}  // namespace
