// One table of error cases: a small project, the message line it must give,
// and whether the help file is written. Each runs the whole compiler.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "help_compiler/help_compiler.h"
#include "help_compiler/help_file_check.h"
#include "tests/support/test_folder.h"

namespace {

// A topic file with one topic, "intro", that jumps to nothing else.
const char kTopicFile[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n"
    "#{\\footnote intro}\n${\\footnote Welcome}\nHello.\\par\n}\n";

struct ErrorCase {
  const char* what;
  std::string project;  // GUIDE.HPJ, with CR LF for each "\n"
  std::string message;  // the line expected among the messages
  bool written;         // GUIDE.HLP written
  std::string topic_file = kTopicFile;  // GUIDE.RTF
};

// A topic file of one topic "intro" whose text is `body`.
std::string Topic(const std::string& body, const std::string& context = "intro") {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n#{\\footnote " + context +
         "}\n${\\footnote Welcome}\n" + body + "\\par\n}\n";
}

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

std::string ManyBuildTags() {
  std::string tags;
  for (int i = 1; i <= 33; ++i) tags += "T" + std::to_string(i) + "\n";
  return tags;
}

const std::string kFiles = "[FILES]\nGUIDE.RTF\n";

// A topic that uses `count` fonts of its font table, one word each.
std::string ManyFonts(int count) {
  std::string table, body;
  for (int i = 0; i < count; ++i) {
    table += "{\\f" + std::to_string(i) + "\\fswiss F" + std::to_string(i) + ";}";
    body += "{\\f" + std::to_string(i) + " x}";
  }
  return "{\\rtf1\\ansi{\\fonttbl" + table + "}#{\\footnote intro}" + body + "\\par}";
}

const ErrorCase kCases[] = {
    // Files the project names.
    {"missing topic file", "[FILES]\nnone.rtf\nGUIDE.RTF\n",
     "Error 1230: GUIDE.HPJ, line 2: file 'none.rtf' not found", false},
    {"missing [MAP] header", kFiles + "[MAP]\n#include <gone.h>\n",
     "Error 1230: GUIDE.HPJ, line 4: file 'gone.h' not found", false},
    {"missing header included by a header", kFiles + "[MAP]\n#include \"needs_gone.h\"\n",
     "Error 1230: needs_gone.h, line 2: file 'gone.h' not found", false},
    {"missing baggage file", kFiles + "[BAGGAGE]\ngone.txt\n",
     "Error 1230: GUIDE.HPJ, line 4: file 'gone.txt' not found", false},
    {"baggage not yet", kFiles + "[BAGGAGE]\nGUIDE.RTF\n",
     "Warning 9001: GUIDE.HPJ, line 4: [BAGGAGE]: not yet carried into the help file", true},
    {"windows not yet", kFiles + "[WINDOWS]\nmain=\"Guide\"\n",
     "Warning 9001: GUIDE.HPJ, line 4: [WINDOWS]: not yet carried into the help file", true},
    {"no [FILES]", "[OPTIONS]\nTITLE=x\n", "Error 2305: GUIDE.HPJ: no topic file to compile in [FILES]",
     false},
    {"empty [FILES]", "[FILES]\n; none\n", "Error 2305: GUIDE.HPJ: no topic file to compile in [FILES]",
     false},

    // [MAP] and its headers.
    {"headers nested too deep", kFiles + "[MAP]\n#include <loop.h>\n",
     "Error 2010: loop.h, line 1: #include nested more than 5 deep", false},
    {"comment left open in a header", kFiles + "[MAP]\n#include <open.h>\n",
     "Error 2030: open.h, line 2: comment not closed by the end of the file", false},
    {"comment left open in [MAP]", kFiles + "[MAP]\nintro 1 /* and\nmore\n[ALIAS]\n",
     "Error 2030: GUIDE.HPJ, line 4: comment not closed by the end of the file", false},
    {"#include without a name", kFiles + "[MAP]\n#include ids.h\n",
     "Error 2050: GUIDE.HPJ, line 4: #include needs a file name in <> or \"\"", false},
    {"[MAP] entry without a number", kFiles + "[MAP]\nintro\n",
     "Error 2151: GUIDE.HPJ, line 4: incomplete line in [MAP]: 'intro' has no number", false},
    {"[MAP] number that is none", kFiles + "[MAP]\n#define intro 12x\n",
     "Error 2151: GUIDE.HPJ, line 4: incomplete line in [MAP]: '12x' is not a number", false},
    {"[MAP] number too large", kFiles + "[MAP]\nintro 2147483648\n",
     "Error 2151: GUIDE.HPJ, line 4: incomplete line in [MAP]: '2147483648' is not a number", false},
    {"text after a [MAP] number", kFiles + "[MAP]\nintro 1 2\n",
     "Error 2171: GUIDE.HPJ, line 4: unrecognized text '2' after the number", false},

    // Headings and lines.
    {"heading without ]", "[FILES\nGUIDE.RTF\n",
     "Error 2091: GUIDE.HPJ, line 1: ']' missing from section heading '[FILES'", false},
    {"line before the first heading", "GUIDE.RTF\n" + kFiles,
     "Error 2111: GUIDE.HPJ, line 1: section heading missing before this line", false},
    {"text after a heading", "[FILES] extra\nGUIDE.RTF\n",
     "Error 2171: GUIDE.HPJ, line 1: unrecognized text 'extra'", false},
    {"unknown section", kFiles + "[EXTRAS]\nx\n",
     "Error 2191: GUIDE.HPJ, line 3: section heading [EXTRAS] unrecognized", false},
    {"line too long", kFiles + "[CONFIG]\n" + Repeat("x", 2048) + "\n",
     "Error 2214: GUIDE.HPJ, line 4: line longer than 2047 characters", false},
    {"line of the longest length", kFiles + "[CONFIG]\nAbout()" + Repeat(" ", 2040) + "\n",
     "", true},

    // [OPTIONS].
    {"option without =", "[OPTIONS]\nTITLE\n" + kFiles,
     "Error 2131: GUIDE.HPJ, line 2: 'option=value' expected", false},
    {"WARNING out of range", "[OPTIONS]\nWARNING=4\n" + kFiles,
     "Error 2131: GUIDE.HPJ, line 2: WARNING takes 1, 2 or 3", false},
    {"COMPRESS of no known value", "[OPTIONS]\nCOMPRESS=maybe\n" + kFiles,
     "Error 2131: GUIDE.HPJ, line 2: COMPRESS takes 0, FALSE, NO, MEDIUM, 1, TRUE, YES or HIGH",
     false},
    {"CONTENTS without a name", "[OPTIONS]\ncontents =\n" + kFiles,
     "Error 2131: GUIDE.HPJ, line 2: CONTENTS needs a context string", false},
    {"unknown option", "[OPTIONS]\nTITEL=Guide\n" + kFiles,
     "Error 2171: GUIDE.HPJ, line 2: unrecognized option 'TITEL'", false},
    {"COMPRESS not yet", "[OPTIONS]\ncompress = High\n" + kFiles,
     "Warning 9001: GUIDE.HPJ, line 2: COMPRESS=HIGH (the help file is written uncompressed): "
     "not yet carried into the help file",
     true},
    {"COMPRESS=MEDIUM not yet", "[OPTIONS]\nCOMPRESS=MEDIUM\n" + kFiles,
     "Warning 9001: GUIDE.HPJ, line 2: COMPRESS=MEDIUM (the help file is written uncompressed): "
     "not yet carried into the help file",
     true},
    {"BUILD not yet", "[OPTIONS]\nBUILD=ADVANCED\n" + kFiles + "[BUILDTAGS]\nADVANCED\n",
     "Warning 9001: GUIDE.HPJ, line 2: BUILD (every topic is built): not yet carried into the "
     "help file",
     true},
    {"ICON not yet", "[OPTIONS]\nICON=guide.ico\n" + kFiles,
     "Warning 9001: GUIDE.HPJ, line 2: ICON: not yet carried into the help file", true},
    {"BMROOT not yet", "[OPTIONS]\nBMROOT=pictures\n" + kFiles,
     "Warning 9001: GUIDE.HPJ, line 2: BMROOT (pictures): not yet carried into the help file",
     true},
    {"COMPRESS=0 is what is written", "[OPTIONS]\nCOMPRESS=FALSE\n" + kFiles, "", true},
    {"[OPTIONS] after [FILES]", kFiles + "[OPTIONS]\nTITLE=x\n",
     "Warning 2273: GUIDE.HPJ, line 3: [OPTIONS] should come before [FILES] and [BITMAPS]", true},
    {"section given twice", kFiles + "[FILES]\nnone.rtf\n",
     "Warning 2291: GUIDE.HPJ, line 3: section [FILES] already defined; its lines here are "
     "ignored",
     true},
    {"warnings of level 3 left out at WARNING=2",
     "[FILES]\nGUIDE.RTF\n[OPTIONS]\nWARNING=2\n", "", true},

    // [ALIAS], [WINDOWS], [BUILDTAGS].
    {"alias without =", kFiles + "[ALIAS]\nstart\n",
     "Error 2141: GUIDE.HPJ, line 4: 'context=context' expected", false},
    {"alias without a target", kFiles + "[ALIAS]\nstart =\n",
     "Error 2141: GUIDE.HPJ, line 4: 'context=context' expected", false},
    {"window without =", kFiles + "[WINDOWS]\nmain\n",
     "Error 2151: GUIDE.HPJ, line 4: incomplete line in [WINDOWS]: 'name = definition' expected",
     false},
    {"window name too long", kFiles + "[WINDOWS]\nsecondary=\"x\"\n",
     "Error 2151: GUIDE.HPJ, line 4: incomplete line in [WINDOWS]: window name 'secondary' "
     "longer than 8 characters",
     false},
    {"window off the screen", kFiles + "[WINDOWS]\nmain=\"x\",(0,0,1024,10)\n",
     "Error 2151: GUIDE.HPJ, line 4: incomplete line in [WINDOWS]: position expected as (x, y, "
     "width, height), each 0 to 1023",
     false},
    {"window colour out of range", kFiles + "[WINDOWS]\nmain=,,,(256,0,0)\n",
     "Error 2151: GUIDE.HPJ, line 4: incomplete line in [WINDOWS]: colour expected as (red, "
     "green, blue), each 0 to 255",
     false},
    {"build tag too long", kFiles + "[BUILDTAGS]\n" + Repeat("T", 33) + "\n",
     "Warning 3031: GUIDE.HPJ, line 4: build tag longer than 32 characters: ignored", true},
    {"build tag of other characters", kFiles + "[BUILDTAGS]\nno-go\n",
     "Warning 3051: GUIDE.HPJ, line 4: build tag 'no-go' has characters other than letters, "
     "digits and '_': ignored",
     true},
    {"build tag given twice", kFiles + "[BUILDTAGS]\nAdvanced\nADVANCED\n",
     "Warning 3133: GUIDE.HPJ, line 5: build tag 'ADVANCED' given twice", true},
    {"more than 32 build tags", kFiles + "[BUILDTAGS]\n" + ManyBuildTags(),
     "Warning 3011: GUIDE.HPJ, line 36: more than 32 build tags: 'T33' ignored", true},

    // Topic files, and the names that must lead to a topic.
    {"jump to no topic", kFiles,
     "Warning 4113: GUIDE.RTF, topic 1: unresolved jump or pop-up 'gloss_x'", true,
     Topic("See {\\uldb the glossary}{\\v gloss_x}.")},
    {"pop-up to no topic", kFiles,
     "Warning 4113: GUIDE.RTF, topic 1: unresolved jump or pop-up 'nowhere'", true,
     Topic("{\\ul a word}{\\v nowhere}")},
    {"unresolved jumps left out at WARNING=2", "[OPTIONS]\nWARNING=2\n" + kFiles, "", true,
     Topic("{\\uldb x}{\\v gloss_x}")},
    {"CONTENTS of no topic", "[OPTIONS]\nCONTENTS=nowhere\n" + kFiles,
     "Warning 4056: GUIDE.HPJ, line 2: CONTENTS names 'nowhere', which no topic defines: the "
     "first topic is the contents",
     true},
    {"[MAP] name of no topic", kFiles + "[MAP]\n#include <ids.h>\n",
     "Warning 4098: ids.h, line 2: [MAP] names 'gone', which no topic defines", true},
    {"alias of no topic", kFiles + "[ALIAS]\nstart = gone\n",
     "Warning 4098: GUIDE.HPJ, line 4: alias 'start' names 'gone', which no topic defines", true},
    {"context string given twice", kFiles,
     "Warning 4011: GUIDE.RTF, topic 2: context string 'intro' already used", true,
     Topic("One.\\page\n#{\\footnote intro}\nTwo.")},
    {"invalid context string", kFiles,
     "Warning 4031: GUIDE.RTF, topic 1: invalid context string 'bad-name'", true,
     Topic("Text.", "bad-name")},
    {"group left open", kFiles,
     "Error 4639: GUIDE.RTF, topic 1: a group is left open at the end of the file", false,
     "{\\rtf1\\ansi #{\\footnote intro}Text.\\par\n"},
    {"topic file that is a folder", "[FILES]\nfolder.rtf\n",
     "Error 1230: GUIDE.HPJ, line 2: file 'folder.rtf' not found", false},
    // |FONT places its descriptors with a 16-bit offset: 3276 faces fit.
    {"as many fonts as a help file holds", kFiles, "", true, ManyFonts(3276)},
    {"more fonts than a help file holds", kFiles,
     "Error 9006: the topic files use 3277 fonts in 3277 combinations, more than a help file can hold", false,
     ManyFonts(3277)},
    {"more [MAP] numbers than a help file holds", kFiles + "[MAP]\n" + Repeat("intro 1\n", 65536),
     "Error 9006: [MAP] gives 65536 context numbers, more than a help file can hold (65535)", false},
    // Topic files that hold no topic: the help file would have none.
    {"empty topic file", kFiles, "Error 9005: the topic files hold no topic", false, ""},
    {"topic file that is no RTF", kFiles, "Error 9005: the topic files hold no topic", false, "{\\*\\rtf1 #{\\footnote a}Hi\\par}"},
};

class ErrorCaseTest : public FolderTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorCaseTest, GivesItsMessageAndWritesTheHelpFileOnlyWithoutErrors) {
  const ErrorCase& c = GetParam();
  WriteFile("GUIDE.HPJ", Crlf(c.project));
  WriteFile("GUIDE.RTF", c.topic_file);
  WriteFile("ids.h", "#define intro 1\n#define gone 2\n");
  WriteFile("folder.rtf/inside", "");
  WriteFile("needs_gone.h", "intro 1\n#include <gone.h>\n");
  WriteFile("loop.h", "#include <loop.h>\n");
  WriteFile("open.h", "intro 1\n/* never closed\nintro 2\n");

  Diagnostics diagnostics;
  HelpCompileOutcome outcome = CompileHelpProject("GUIDE.HPJ", diagnostics);
  std::vector<std::string> lines;
  for (const Message& message : diagnostics.Messages()) lines.push_back(FormatMessage(message));
  if (c.message.empty()) {
    EXPECT_EQ(lines, std::vector<std::string>{});
  } else {
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.message), lines.end())
        << "expected: " << c.message << "\nfirst given: " << (lines.empty() ? "" : lines[0]);
  }
  EXPECT_EQ(FileExists("GUIDE.HLP"), c.written);
  if (c.written) {
    HelpFileRead read = ReadHelpFile(ReadFile("GUIDE.HLP"));
    ASSERT_TRUE(read.file) << read.error;
    std::vector<std::string> problems = CheckHelpFile(*read.file);
    // A jump or pop-up to no topic is written all the same (the viewer says
    // so when it is followed): its hash is the one fault such a file has.
    std::string what = c.what;
    if (what.find("to no topic") != std::string::npos || what.find("unresolved") != std::string::npos)
      std::erase_if(problems, [](const std::string& p) { return p.find("which |CONTEXT lacks") != std::string::npos; });
    EXPECT_EQ(problems, std::vector<std::string>{});
  }
  EXPECT_EQ(outcome.status, c.written ? 0 : 1);
  EXPECT_EQ(diagnostics.ErrorCount() == 0, c.written);
}

INSTANTIATE_TEST_SUITE_P(Table, ErrorCaseTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ErrorCase>& info) {
                           std::string name;
                           for (const char* c = info.param.what; *c != '\0'; ++c) {
                             name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                           }
                           return name;
                         });

}  // namespace
