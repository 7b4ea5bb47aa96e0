// The bundled example builds, and its header file is C that a compiler takes
// (its opening comment holds "/*" sequences, which -Wcomment would flag).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "compiler/build_driver.h"
#include "tests/support/test_folder.h"

namespace {

using ExampleTest = FolderTest;

TEST_F(ExampleTest, BuildsAndItsHeaderIsValidC) {
  for (const char* name : {"guide.src", "reference.src"}) {
    std::filesystem::copy_file(std::string(QUILLMARK_SOURCE_DIR) + "/examples/" + name, name);
  }
  ASSERT_EQ(MakeHelp("guide"), 1);
  EXPECT_TRUE(platform.messages.empty());
  WriteFile("uses.c",
            "#include \"GUIDE.HHH\"\n"
            "static const int topics[] = {CREATE, intro, commands, gloss_metascript};\n"
            "_Static_assert(CREATE == 1 && intro == 2 && commands == 3 && gloss_metascript == 4,\n"
            "               \"topics are numbered in reading order\");\n"
            "int first_topic(void) { return topics[1]; }\n");
  EXPECT_EQ(std::system("cc -std=c99 -fsyntax-only uses.c"), 0);
}

}  // namespace
