#include "help_compiler/dump.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "help_compiler/help_compiler.h"
#include "tests/help_compiler/help_file_fixtures.h"
#include "tests/support/test_folder.h"

using namespace help_fixtures;

TEST(DumpTest, ShowsTheRealFilesTopicsTheirLinksAndText) {
  REQUIRE_DOC_HLP();
  std::ostringstream out, err;
  EXPECT_EQ(RunDump(FixtureFolder() + "/doc.hlp", out, err), 0) << err.str();
  EXPECT_EQ(err.str(), "");
  const char* const expected[] = {
      "  \"|Phrases\" at 00000010, 99 bytes used, 108 reserved\n",
      "|SYSTEM: version 1.21, flags 4 (LZ77)",
      "  TITLE (1, 19 bytes) \"Help Demo Document\"\n",
      "  CONFIG (4, 16 bytes) \"BrowseButtons()\"\n",
      "topic 1 at 0000004D (TOPICPOS 00000159): \"Introduction\"\n"
      "  browse back 00000000, forward 000001D7\n"
      "  macro \"DisableButton(\\\"Up\\\")\"\n"
      "  non-scrolling region: 1 paragraph from 000001A0, scrolling from 000001CA\n"
      "  context 053D9A5C\n"
      "  map 100\n"
      "  keyword \"Introduction\"\n"
      "  | [f4]Introduction\n",
      "  | [jump 053D9A5C]Introduction[/]\n",
      "  | [f5]tex2rtf -winhelp -twice doc.tex doc.hlp[f3]\n",
      "  font 4: face 3, 12 pt, bold, family 3, colour 000000\n",
      "checks: no problem found\n",
  };
  for (const char* part : expected) EXPECT_NE(out.str().find(part), std::string::npos) << part;
}

TEST(DumpTest, ABrokenOrMissingFileExitsWithOneAndAMessage) {
  TestFolder folder;
  std::string sound = PackHelpFile(SmallHelpFiles(SmallTopics()));
  struct Case {
    const char* name;
    std::string bytes;  // empty: no file
    std::string message;
  };
  std::string wrong_size = sound;
  Set32(wrong_size, 12, 5);
  const Case cases[] = {
      {"missing.hlp", "", "quillmark: missing.hlp: cannot open the file\n"},
      {"short.hlp", sound.substr(0, 40), "quillmark: short.hlp: not a readable help file: "},
      {"size.hlp", wrong_size, "quillmark: size.hlp: the header's EntireFileSize is 5, the file has "},
  };
  // A folder, and a named pipe that no one writes: reading it would wait
  // for ever.
  std::filesystem::create_directory("folder.hlp");
  ASSERT_EQ(::mkfifo("pipe.hlp", 0600), 0);
  const Case special[] = {
      {"folder.hlp", "", "quillmark: folder.hlp: a folder, not a help file\n"},
      {"pipe.hlp", "", "quillmark: pipe.hlp: not a regular file, not a help file\n"},
  };
  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.insert(all.end(), std::begin(special), std::end(special));
  for (const Case& c : all) {
    SCOPED_TRACE(c.name);
    if (!c.bytes.empty()) WriteFile(c.name, c.bytes);
    std::ostringstream out, err;
    EXPECT_EQ(RunDump(c.name, out, err), 1);
    EXPECT_EQ(err.str().rfind(c.message, 0), 0u) << err.str();
  }
  std::ostringstream out, err;
  WriteFile("sound.hlp", sound);
  EXPECT_EQ(RunDump("sound.hlp", out, err), 0) << err.str();
  // Found without regard to case, as the other commands find their files.
  EXPECT_EQ(RunDump("SOUND.HLP", out, err), 0) << err.str();
}

// A help file from elsewhere may carry escape sequences in its text: dump
// shows them as \xHH, so that they never reach the terminal.
TEST(DumpTest, ControlBytesOfTheFileNeverReachTheOutput) {
  TestFolder folder;
  WriteFile("GUIDE.RTF",
            "{\\rtf1\\ansi #{\\footnote a}${\\footnote T\x1B]0;t\x07}Hello \x1B[2J world\\par}");
  WriteFile("GUIDE.HPJ", "[FILES]\nGUIDE.RTF\n");
  Diagnostics diagnostics;
  ASSERT_EQ(CompileHelpProject("GUIDE.HPJ", diagnostics).status, 0);
  std::ostringstream out, err;
  RunDump("GUIDE.HLP", out, err);
  EXPECT_EQ(out.str().find_first_of("\x1B\x07"), std::string::npos) << out.str();
  EXPECT_EQ(err.str().find_first_of("\x1B\x07"), std::string::npos) << err.str();
  EXPECT_NE(out.str().find("Hello \\x1B[2J world"), std::string::npos) << out.str();
}

// The compiler warns of a jump to a topic no file defines and builds the
// file all the same; dump lists the jump and finds the file sound.
TEST(DumpTest, AJumpToAMissingTopicIsListedNotAProblem) {
  TestFolder folder;
  WriteFile("GUIDE.RTF", "{\\rtf1\\ansi #{\\footnote a}See {\\uldb there}{\\v nowhere}.\\par}");
  WriteFile("GUIDE.HPJ", "[FILES]\nGUIDE.RTF\n");
  Diagnostics diagnostics;
  ASSERT_EQ(CompileHelpProject("GUIDE.HPJ", diagnostics).status, 0);
  ASSERT_EQ(diagnostics.WarningCount(), 1u);
  std::ostringstream out, err;
  EXPECT_EQ(RunDump("GUIDE.HLP", out, err), 0) << err.str();
  EXPECT_NE(out.str().find("unresolved jumps: 1\n  a jump or pop-up to hash "), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("checks: no problem found"), std::string::npos) << out.str();
  EXPECT_EQ(err.str(), "");
}
