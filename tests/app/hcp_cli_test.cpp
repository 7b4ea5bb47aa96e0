// `hcp PROJECT` is `quillmark hc PROJECT`: one table of cases run through
// both, which must exit alike and print the same.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

constexpr char kTopics[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n"
    "#{\\footnote intro}${\\footnote Intro}\n"
    "Text and a {\\uldb jump}{\\v gone}.\\par\n"
    "}\n";

struct Case {
  const char* name;
  std::string arguments;
  std::vector<std::pair<std::string, std::string>> files;
  int status;
  std::optional<std::string> err;  // none: whatever CLI11 says, the same for both
  bool help_file;
};

class HcpTest : public FolderTest {};

TEST_F(HcpTest, HcpAndQuillmarkHcAreOneCommand) {
  const Case cases[] = {
      {"written, with a warning", "t.hpj",
       {{"T.HPJ", "[OPTIONS]\nTITLE=T\nERRORLOG=t.err\n[FILES]\nt.rtf\n"}, {"t.rtf", kTopics}},
       0,
       "Warning 4113: t.rtf, topic 1: unresolved jump or pop-up 'gone'\n"
       "T.HLP written: 0 errors, 1 warning\n",
       true},
      {"an error stops it", "t", {{"T.HPJ", "[FILES]\nnone.rtf\n"}}, 1,
       "Error 1230: T.HPJ, line 2: file 'none.rtf' not found\n"
       "Error 2305: T.HPJ: no topic file to compile in [FILES]\n"
       "T.HLP not written: 2 errors, 0 warnings\n",
       false},
      {"no project", "nothing", {}, 1, "Error 1230: project file 'nothing' not found\n", false},
      {"a help file named", "T.HLP", {}, 2, std::nullopt, false},
      {"no argument", "", {}, 2, std::nullopt, false},
      {"two arguments", "a b", {}, 2, std::nullopt, false},
  };
  for (const Case& c : cases) {
    std::optional<RunResult> first;
    for (const char* program : {"hcp", "quillmark hc"}) {
      SCOPED_TRACE(std::string(c.name) + ", " + program);
      std::system("rm -f T.HPJ t.rtf T.HLP t.err");
      for (const auto& [name, text] : c.files) WriteFile(name, text);
      RunResult run = RunProgram(program, c.arguments);
      EXPECT_EQ(run.status, c.status);
      if (c.err) {
        EXPECT_EQ(run.err, *c.err);
      }
      EXPECT_EQ(FileExists("T.HLP"), c.help_file);
      if (first) {
        // A usage error names the program that printed it.
        EXPECT_EQ(run.err, Replaced(first->err, "hcp", program));
        EXPECT_EQ(run.out, first->out);
      } else {
        first = run;
      }
    }
  }
}

TEST_F(HcpTest, SaysItsNameAndVersion) {
  RunResult version = RunProgram("hcp", "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "hcp 3.1\n");
  RunResult help = RunProgram("hcp", "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("PROJECT"), std::string::npos) << help.out;
}

}  // namespace
