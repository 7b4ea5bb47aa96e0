#include "compiler/header_file.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/test_folder.h"

namespace {

const std::string kOpening =
    "/*******************************************************\n"
    "/*   Header File for Context Sensitive Help\n"
    "/*            T.HHH\n"
    "/*\n"
    "/*    Created with Quillmark v3.1\n"
    "/*    Free to use, change and share\n"
    "/*******************************************************/\n"
    "\n"
    "\n"
    "#define CREATE\t\t\t1\n";

class HeaderFileTest : public FolderTest {
 protected:
  std::string Defines(const std::string& script) {
    WriteFile("T.SRC", script);
    EXPECT_EQ(CreateHeaderFromMetascript("T.SRC", "T.HHH"), -1);
    std::string file = ReadFile("T.HHH");
    EXPECT_EQ(file.substr(0, Crlf(kOpening).size()), Crlf(kOpening));
    std::string plain;
    for (char c : file.substr(Crlf(kOpening).size())) if (c != '\r') plain += c;
    return plain;
  }
};

TEST_F(HeaderFileTest, WorkedExample) {
  WriteFile("2ND.SRC", ".TOPIC a_long_context_name\n");
  EXPECT_EQ(Defines(".TOPIC intro\n.TITLE Introduction\n.TOPIC Installation\n.INCLUDE 2ND.SRC\n"),
            "#define intro\t\t\t2\n"
            "#define Installation\t\t3\n"
            "#define a_long_context_name\t\t4\n");
}

TEST_F(HeaderFileTest, Topics) {
  struct { const char* script; const char* defines; } cases[] = {
      {"", ""},
      {"text\n.BOLD x\n", ""},
      {".TOPIC abcdefg\n.TOPIC abcdefgh\n", "#define abcdefg\t\t\t2\n#define abcdefgh\t\t3\n"},
      {".topic Intro more words\n", "#define Intro\t\t\t2\n"},
      // A topic without a name still uses up its number.
      {".TOPIC\n.TOPIC", "#define \t\t\t2\n#define \t\t\t3\n"},
      {".TOPIC a\n.TOPIC a\n.TOPIC CREATE\n",
       "#define a\t\t\t2\n#define a\t\t\t3\n#define CREATE\t\t\t4\n"},
      {";.TOPIC x\n.TOPIC\tx\n", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Defines(c.script), c.defines) << c.script;
}

TEST_F(HeaderFileTest, NumbersGoOnPast32767) {
  std::string script;
  for (int i = 0; i < 33000; ++i) script += ".TOPIC t\n";
  std::string defines = Defines(script);
  EXPECT_NE(defines.find("#define t\t\t\t32768\n"), std::string::npos);
  EXPECT_TRUE(defines.ends_with("#define t\t\t\t33001\n"));
}

TEST_F(HeaderFileTest, Failures) {
  EXPECT_EQ(CreateHeaderFromMetascript("NONE.SRC", "T.HHH"), 0);
  EXPECT_FALSE(FileExists("T.HHH"));
  WriteFile("T.SRC", ".TOPIC a\n.INCLUDE none.src\n.TOPIC b\n");
  EXPECT_EQ(CreateHeaderFromMetascript("T.SRC", "T.HHH"), 0);
  EXPECT_EQ(ReadFile("T.HHH"), Crlf(kOpening + "#define a\t\t\t2\n"));
  WriteFile("dir.HHH/x", "");
  EXPECT_EQ(CreateHeaderFromMetascript("T.SRC", "dir.HHH"), 0);
  WriteFile("T.SRC", ".TOPIC a\n");
  EXPECT_EQ(CreateHeaderFromMetascript("T.SRC", "/dev/full"), 0);
  EXPECT_EQ(platform.Codes(), (std::vector<unsigned>{10, 10, 12, 15}));
}

// The header is real C: a compiler accepts a file that includes it.
TEST_F(HeaderFileTest, IsValidC) {
  WriteFile("T.SRC", ".TOPIC intro\n.TOPIC Installation\n.TOPIC a_long_context_name\n");
  ASSERT_EQ(CreateHeaderFromMetascript("T.SRC", "T.HHH"), -1);
  WriteFile("use.c", "#include \"T.HHH\"\n"
                     "int numbers[] = {CREATE, intro, Installation, a_long_context_name};\n"
                     "_Static_assert(a_long_context_name == 4, \"numbering\");\n");
  EXPECT_EQ(std::system("cc -fsyntax-only -Werror use.c"), 0);
}

}  // namespace
