// The quillmark command as a user runs it: exit status, printed messages and
// the files left behind.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "tests/support/test_folder.h"

namespace {

class QuillmarkTest : public FolderTest {
 protected:
  RunResult Quillmark(const std::string& arguments) { return RunProgram("quillmark", arguments); }

  std::string Settings() { return ReadFile(folder.path() + "/config/quillmark/QuilMk31.ini"); }
};

const std::string kSuccess =
    "quillmark: Success! Topic file, HPJ file, and Header file successfully created!\n";
const std::string kConfigureFirst =
    "quillmark: You must first configure Quillmark v3.1 Deskrow before attempting to compile "
    "your Quillmark source file. Your source file and all related files must be in the same "
    "directory as Quillmark v3.1.\n";

TEST_F(QuillmarkTest, CompileNamedSource) {
  WriteFile("guide.src", ".TOPIC intro\nWelcome.\n");
  RunResult run = Quillmark("compile guide");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kSuccess);
  EXPECT_EQ(run.err, "");
  EXPECT_TRUE(FileExists("GUIDE.RTF"));
  EXPECT_TRUE(FileExists("GUIDE.HHH"));
  EXPECT_TRUE(FileExists("GUIDE.HPJ"));
}

TEST_F(QuillmarkTest, FailuresNameTheirFile) {
  WriteFile("guide.src", "x\n.INCLUDE part2.src\n");
  RunResult missing = Quillmark("compile missing");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "quillmark: MISSING.SRC: Quillmark v3.1 error... Unable to open script file.\n");
  RunResult include = Quillmark("compile guide");
  EXPECT_EQ(include.status, 1);
  EXPECT_EQ(include.err,
            "quillmark: GUIDE.SRC:2: part2.src: Quillmark v3.1 error... Unable to open script file.\n");
  EXPECT_EQ(Quillmark("compile report.rtf").err,
            "quillmark: REPORT.RTF: Quillmark v3.1 error... Input and output files have the same name.\n");
}

TEST_F(QuillmarkTest, UsageErrorsAndHelp) {
  EXPECT_EQ(Quillmark("").status, 2);
  EXPECT_EQ(Quillmark("frobnicate").status, 2);
  EXPECT_EQ(Quillmark("compile a b").status, 2);
  RunResult help = Quillmark("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("compile"), std::string::npos);
  EXPECT_NE(help.out.find("configure"), std::string::npos);
  RunResult version = Quillmark("--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_NE(version.out.find("3.1"), std::string::npos);
}

TEST_F(QuillmarkTest, CompileWithoutSourceAsksToConfigureTwiceWhenNothingIsStored) {
  RunResult run = Quillmark("compile");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, kConfigureFirst + kConfigureFirst);
}

TEST_F(QuillmarkTest, ConfigureThenCompileTheStoredSource) {
  WriteFile("guide.src", ".TOPIC intro\n");
  EXPECT_EQ(Quillmark("configure guide --editor gedit").status, 0);
  std::string settings = Settings();
  for (const char* value : {"File=guide", "QLK=guide.src", "HCP=guide.hpj", "ERR=guide.err",
                            "EDITOR=gedit"}) {
    EXPECT_NE(settings.find(value), std::string::npos) << value;
  }
  EXPECT_NE(settings.find("HELP=" + folder.path() + "/guide.hlp"), std::string::npos);

  RunResult run = Quillmark("compile");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, kSuccess);
  EXPECT_EQ(ReadFile("GUIDE.HPJ").substr(0, 33), "[OPTIONS]\r\nerrorlog = guide.err\r\n");
}

TEST_F(QuillmarkTest, ConfigureTakesTheDialogsLengths) {
  EXPECT_EQ(Quillmark("configure instructions").status, 0);
  EXPECT_NE(Settings().find("File=instruct\n"), std::string::npos);
  EXPECT_NE(Settings().find("EDITOR=notepad.exe"), std::string::npos);  // the default editor

  EXPECT_EQ(Quillmark("configure guide --editor " + std::string(200, 'e')).status, 0);
  EXPECT_NE(Settings().find("EDITOR=" + std::string(149, 'e') + "\n"), std::string::npos);
  // Without --editor the stored editor stays.
  EXPECT_EQ(Quillmark("configure other").status, 0);
  EXPECT_NE(Settings().find("EDITOR=" + std::string(149, 'e') + "\n"), std::string::npos);

  std::string before = Settings();
  RunResult refused = Quillmark("configure x");
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("at least 2 characters"), std::string::npos);
  EXPECT_EQ(Settings(), before);

  // A line break cannot be stored: the run says so and stores nothing.
  for (const char* arguments : {"configure \"$(printf 'gu\\nide')\"",
                                "configure guide --editor \"$(printf 'vi\\nEDITOR=x')\"",
                                "configure guide --editor \"$(printf 'vi\\r')\""}) {
    RunResult broken = Quillmark(arguments);
    EXPECT_EQ(broken.status, 2) << arguments;
    EXPECT_NE(broken.err.find("line break"), std::string::npos) << arguments;
    EXPECT_EQ(Settings(), before) << arguments;
  }
}

TEST_F(QuillmarkTest, AFailedCompileOfANamedSourceDoesNotAskToConfigure) {
  RunResult run = Quillmark("compile none");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.find("configure"), std::string::npos);
}

}  // namespace
