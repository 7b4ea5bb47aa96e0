// `quillmark hc` as a user runs it: on the bundled example after `quillmark
// compile`, and its exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_folder.h"

namespace {

class HcCommandTest : public FolderTest {
 protected:
  RunResult Quillmark(const std::string& arguments) { return RunProgram("quillmark", arguments); }
};

std::string LastLine(const std::string& text) {
  std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
  return trimmed.substr(trimmed.rfind('\n') + 1);
}

TEST_F(HcCommandTest, TheBundledExampleCompilesIntoAHelpFile) {
  const std::string examples = std::string(QUILLMARK_SOURCE_DIR) + "/examples/";
  for (const char* name : {"guide.src", "reference.src", "guide_ids.h", "license.txt"}) {
    std::filesystem::copy_file(examples + name, name);
  }
  ASSERT_EQ(Quillmark("compile guide").status, 0);

  RunResult run = Quillmark("hc GUIDE.HPJ");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("Error "), std::string::npos) << run.err;
  EXPECT_EQ(LastLine(run.err).substr(0, 29), "GUIDE.HLP written: 0 errors, ");
  std::string help = ReadFile("GUIDE.HLP");
  ASSERT_GE(help.size(), 16u);
  EXPECT_EQ(help.substr(0, 4), std::string("\x3F\x5F\x03\x00", 4));
  RunResult dump = Quillmark("dump GUIDE.HLP");  // the format's checks
  EXPECT_EQ(dump.status, 0) << dump.err;
  // "errorlog = ": the generated project names no log.
  EXPECT_FALSE(FileExists("GUIDE.ERR"));
  EXPECT_EQ(Quillmark("hc guide").status, 0);  // without extension, in another case
}

TEST_F(HcCommandTest, AProjectCompiledInAnotherFolderFindsItsFiles) {
  // `compile docs/guide` names DOCS/GUIDE.RTF and DOCS/GUIDE.HHH relative to
  // this folder, and guide_ids.h and license.txt as the metascript gave them:
  // found beside the project file. (The metascript's .INCLUDE is read from
  // this folder.)
  const std::string examples = std::string(QUILLMARK_SOURCE_DIR) + "/examples/";
  std::filesystem::create_directory("docs");
  for (const char* name : {"guide.src", "guide_ids.h", "license.txt"}) {
    std::filesystem::copy_file(examples + name, std::string("docs/") + name);
  }
  std::filesystem::copy_file(examples + "reference.src", "reference.src");
  ASSERT_EQ(Quillmark("compile docs/guide").status, 0);
  RunResult run = Quillmark("hc docs/guide");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("Error "), std::string::npos) << run.err;
  EXPECT_TRUE(FileExists("docs/GUIDE.HLP"));
  RunResult dump = Quillmark("dump docs/GUIDE.HLP");
  EXPECT_EQ(dump.status, 0) << dump.err;
}

TEST_F(HcCommandTest, ExitStatusesTellWrittenFailedAndUsage) {
  EXPECT_EQ(Quillmark("hc").status, 2);
  EXPECT_EQ(Quillmark("hc a b").status, 2);
  WriteFile("GUIDE.HLP", "old");
  EXPECT_EQ(Quillmark("hc GUIDE.HLP").status, 2);
  EXPECT_EQ(ReadFile("GUIDE.HLP"), "old");

  RunResult missing = Quillmark("hc nothing");
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "Error 1230: project file 'nothing' not found\n");

  WriteFile("GUIDE.HPJ", "[FILES]\nnone.rtf\n");
  RunResult failed = Quillmark("hc guide.hpj");
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.err,
            "Error 1230: GUIDE.HPJ, line 2: file 'none.rtf' not found\n"
            "Error 2305: GUIDE.HPJ: no topic file to compile in [FILES]\n"
            "GUIDE.HLP not written: 2 errors, 0 warnings\n");
  EXPECT_EQ(ReadFile("GUIDE.HLP"), "old");
}

}  // namespace
