// `quillmark build`: the metascript becomes a help file in one command, and
// the help compiler's messages about the topic file name the metascript
// lines that wrote what they are about.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_folder.h"

namespace {

class BuildCommandTest : public FolderTest {
 protected:
  RunResult Quillmark(const std::string& arguments) { return RunProgram("quillmark", arguments); }
};

// Two hotspots share a line of the topic file: the one that jumps nowhere
// is named, in the included file.
constexpr char kGuide[] =
    ".HPJOPT TITLE=Jumps\n"
    ".TOPIC intro\n"
    "Welcome.\n"
    ".INCLUDE part.src\n";
constexpr char kPartGood[] =
    "; the rest of the first topic\n"
    "See\n"
    ".LINK intro \"the start\"\n"
    ".LINK more \"more\"\n"
    ".TOPIC more\n"
    "More.\n";
constexpr char kPartBad[] =
    "; the rest of the first topic\n"
    "See\n"
    ".LINK intro \"the start\"\n"
    ".LINK gloss_x \"the glossary\"\n"
    ".TOPIC more\n"
    "More.\n";

TEST_F(BuildCommandTest, AJumpToNoTopicIsNamedByItsMetascriptLine) {
  WriteFile("guide.src", kGuide);
  WriteFile("part.src", kPartBad);
  RunResult run = Quillmark("build guide");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "part.src:4: warning 4113: unresolved jump or pop-up 'gloss_x'\n"
            "GUIDE.HLP written: 0 errors, 1 warning\n");
  EXPECT_TRUE(FileExists("GUIDE.HLP"));
  EXPECT_TRUE(FileExists("GUIDE.RTF"));
}

TEST_F(BuildCommandTest, WithWerrorAWarningKeepsTheLastGoodHelpFile) {
  WriteFile("guide.src", kGuide);
  WriteFile("part.src", kPartGood);
  ASSERT_EQ(Quillmark("build guide --werror").status, 0);
  std::string good = ReadFile("GUIDE.HLP");
  WriteFile("part.src", kPartBad);
  RunResult run = Quillmark("build --werror guide");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "part.src:4: warning 4113: unresolved jump or pop-up 'gloss_x'\n"
            "GUIDE.HLP not written: 0 errors, 1 warning\n");
  EXPECT_EQ(ReadFile("GUIDE.HLP"), good);
  std::error_code none;
  for (const auto& entry : std::filesystem::directory_iterator(".", none)) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.find(".HLP") == std::string::npos || name == "GUIDE.HLP") << name << " left behind";
  }
}

// The check of the metascript that compile runs comes with build too; with
// --werror its warning stops the build before any file is written.
TEST_F(BuildCommandTest, TheMetascriptCheckWarnsAndWithWerrorStopsTheBuild) {
  WriteFile("guide.src", ".TOPIC intro\n.TITEL Intro\nText.\n");
  RunResult warned = Quillmark("build guide");
  EXPECT_EQ(warned.status, 0) << warned.err;
  EXPECT_NE(warned.err.find("GUIDE.SRC:2: warning: '.TITEL' is not a command"), std::string::npos)
      << warned.err;
  std::string good = ReadFile("GUIDE.HLP");
  std::string topics = ReadFile("GUIDE.RTF");
  WriteFile("guide.src", ".TOPIC intro\n.TITEL Intro\nOther text.\n");
  RunResult stopped = Quillmark("build --werror guide");
  EXPECT_EQ(stopped.status, 1);
  EXPECT_EQ(ReadFile("GUIDE.HLP"), good);
  EXPECT_EQ(ReadFile("GUIDE.RTF"), topics);
}

TEST_F(BuildCommandTest, ProblemsOfATopicAreNamedByItsTopicLine) {
  WriteFile("guide.src",
            ".TOPIC intro\n"
            "Text.\n"
            ".TOPIC intro\n"        // line 3: the context string again
            ".BITMAP logo.bmp\n"  // a picture that is not there
            "More text.\n");
  RunResult run = Quillmark("build guide");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("GUIDE.SRC:3: warning 4011: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("GUIDE.SRC:3: warning 4792: picture 'logo.bmp' not found"), std::string::npos) << run.err;
}

TEST_F(BuildCommandTest, WithoutASourceTheStoredMetascriptIsBuilt) {
  WriteFile("guide.src", ".TOPIC intro\nWelcome.\n");
  ASSERT_EQ(Quillmark("configure guide").status, 0);
  RunResult run = Quillmark("build");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_TRUE(FileExists("GUIDE.HLP"));
  // The settings name the error log, which the shell's Error File opens.
  EXPECT_NE(ReadFile("guide.err").find("GUIDE.HLP written: 0 errors, 0 warnings"), std::string::npos);
}

TEST_F(BuildCommandTest, AFailedPassStopsBeforeTheHelpCompiler) {
  RunResult missing = Quillmark("build missing");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "quillmark: MISSING.SRC: Quillmark v3.1 error... Unable to open script file.\n");
  EXPECT_FALSE(FileExists("MISSING.HLP"));

  RunResult unconfigured = Quillmark("build");
  EXPECT_EQ(unconfigured.status, 1);
  EXPECT_NE(unconfigured.err.find("You must first configure"), std::string::npos) << unconfigured.err;
  EXPECT_EQ(Quillmark("build a b").status, 2);
}

// The bundled example: no error and no warning, its pictures and baggage
// stored; only [WINDOWS] is still read without being stored.
TEST_F(BuildCommandTest, TheBundledExampleBuildsWithoutWarnings) {
  const std::string examples = std::string(QUILLMARK_SOURCE_DIR) + "/examples/";
  for (const auto& entry : std::filesystem::directory_iterator(examples)) {
    if (entry.is_regular_file()) std::filesystem::copy_file(entry.path(), entry.path().filename());
  }
  RunResult run = Quillmark("build guide");
  EXPECT_EQ(run.status, 0);
  EXPECT_TRUE(FileExists("GUIDE.HLP"));
  std::string rest = run.err;
  for (size_t at = 0; at < rest.size();) {
    size_t end = rest.find('\n', at);
    std::string line = rest.substr(at, end - at);
    at = end + 1;
    bool windows = line.find("arning 9001: GUIDE.HPJ, line 40: [WINDOWS]: not yet") != std::string::npos;
    bool summary = line.starts_with("GUIDE.HLP written: 0 errors, ");
    EXPECT_TRUE(windows || summary) << line;
  }
}

}  // namespace
