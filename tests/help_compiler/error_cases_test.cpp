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
  int level = 0;        // a warning's level (WARNING= at least this shows it)
  std::string topic_file = kTopicFile;  // GUIDE.RTF
  std::string command = "GUIDE.HPJ";    // what `hc` is given
  bool help_file_is_folder = false;     // GUIDE.HLP cannot be replaced
  bool phrase_file = false;             // GUIDE.PH of an earlier build stands beside
  bool phrase_file_is_folder = false;   // GUIDE.PH cannot be replaced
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

// A picture of one white pixel: 1 bit a pixel, two colours.
const std::string kDotBmp = std::string(
    "BM\x42\0\0\0\0\0\0\0\x3E\0\0\0"              // file header
    "\x28\0\0\0\1\0\0\0\1\0\0\0\1\0\1\0"       // 40 bytes: 1 x 1, 1 plane, 1 bit
    "\0\0\0\0\4\0\0\0\0\0\0\0\0\0\0\0\2\0\0\0\0\0\0\0"
    "\0\0\0\0\xFF\xFF\xFF\0"                           // black, white
    "\x80\0\0\0",                                         // the pixel, white
    66);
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
    {"baggage is stored", kFiles + "[BAGGAGE]\nGUIDE.RTF\n", "", true},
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
    {"OLDKEYPHRASE of no known value", "[OPTIONS]\nOLDKEYPHRASE=perhaps\n" + kFiles,
     "Error 2131: GUIDE.HPJ, line 2: OLDKEYPHRASE takes YES, TRUE, 1, NO, FALSE or 0", false},
    {"OLDKEYPHRASE without compression", "[OPTIONS]\nOLDKEYPHRASE=YES\n" + kFiles, "", true},
    {"COMPRESS=HIGH is what is written", "[OPTIONS]\ncompress = High\n" + kFiles, "",
     true},
    {"COMPRESS=MEDIUM is what is written", "[OPTIONS]\nCOMPRESS=MEDIUM\n" + kFiles, "", true},
    {"BUILD of declared tags", "[OPTIONS]\nBUILD=(ADVANCED | basic) & ~Draft\n" + kFiles +
         "[BUILDTAGS]\nADVANCED\nBASIC\nDRAFT\n",
     "", true},
    {"BUILD that is no expression", "[OPTIONS]\nBUILD=ADVANCED &\n" + kFiles + "[BUILDTAGS]\nADVANCED\n",
     "Error 3076: GUIDE.HPJ, line 2: invalid build expression 'ADVANCED &': build tag expected at the end",
     false},
    {"BUILD with an unbalanced parenthesis", "[OPTIONS]\nBUILD=(A\n" + kFiles + "[BUILDTAGS]\nA\n",
     "Error 3076: GUIDE.HPJ, line 2: invalid build expression '(A': ')' missing", false},
    {"BUILD without an expression", "[OPTIONS]\nBUILD=\n" + kFiles,
     "Error 3076: GUIDE.HPJ, line 2: BUILD needs an expression of build tags", false},
    {"BUILD of an undeclared tag", "[OPTIONS]\nBUILD=BASIC\n" + kFiles + "[BUILDTAGS]\nADVANCED\n",
     "Error 3095: GUIDE.HPJ, line 2: build tag 'BASIC' is not in [BUILDTAGS]", false},
    {"REPORT is read", "[OPTIONS]\nREPORT=ON\n" + kFiles, "", true},
    {"REPORT of no known value", "[OPTIONS]\nREPORT=loud\n" + kFiles,
     "Error 2131: GUIDE.HPJ, line 2: REPORT takes ON or OFF", false},
    {"ICON, CITATION, FORCEFONT, MAPFONTSIZE, MULTIKEY are stored",
     "[OPTIONS]\nICON=guide.ico\nCITATION=From the guide\nFORCEFONT=Arial\nMAPFONTSIZE=8-10:12\nMULTIKEY=A\n" +
         kFiles,
     "", true},
    {"MULTIKEY of K", "[OPTIONS]\nMULTIKEY=K\n" + kFiles,
     "Error 2131: GUIDE.HPJ, line 2: MULTIKEY takes one footnote letter other than K", false},
    {"MULTIKEY of two letters", "[OPTIONS]\nMULTIKEY=AB\n" + kFiles,
     "Error 2131: GUIDE.HPJ, line 2: MULTIKEY takes one footnote letter other than K", false},
    {"missing icon", "[OPTIONS]\nICON=gone.ico\n" + kFiles,
     "Error 1230: GUIDE.HPJ, line 2: file 'gone.ico' not found", false},
    {"icon that is no icon", "[OPTIONS]\nICON=ids.h\n" + kFiles,
     "Error 2131: GUIDE.HPJ, line 2: ICON 'ids.h' is not an icon file", false},
    {"MAPFONTSIZE without a size", "[OPTIONS]\nMAPFONTSIZE=8-10\n" + kFiles,
     "Error 2131: GUIDE.HPJ, line 2: MAPFONTSIZE takes from[-to]:size", false},
    {"MAPFONTSIZE of a range backwards", "[OPTIONS]\nMAPFONTSIZE=12-10:9\n" + kFiles,
     "Error 2131: GUIDE.HPJ, line 2: MAPFONTSIZE takes from[-to]:size", false},
    {"BMROOT is where pictures are", "[OPTIONS]\nBMROOT=pictures\n" + kFiles, "", true, 0,
     Topic("\\{bmc Dot.BMP\\}")},
    {"COMPRESS=0 is what is written", "[OPTIONS]\nCOMPRESS=FALSE\n" + kFiles, "", true},
    {"[OPTIONS] after [FILES]", kFiles + "[OPTIONS]\nTITLE=x\n",
     "Warning 2273: GUIDE.HPJ, line 3: [OPTIONS] should come before [FILES] and [BITMAPS]", true, 3},
    {"section given twice", kFiles + "[FILES]\nnone.rtf\n",
     "Warning 2291: GUIDE.HPJ, line 3: section [FILES] already defined; its lines here are "
     "ignored",
     true, 1},
    {"warnings of level 3 left out at WARNING=2",
     "[FILES]\nGUIDE.RTF\n[OPTIONS]\nWARNING=2\n", "", true},

    // [ALIAS], [WINDOWS], [BUILDTAGS].
    {"alias without =", kFiles + "[ALIAS]\nstart\n",
     "Error 2141: GUIDE.HPJ, line 4: 'context=context' expected", false},
    {"alias without a target", kFiles + "[ALIAS]\nstart =\n",
     "Error 2141: GUIDE.HPJ, line 4: 'context=context' expected", false},
    {"alias of an alias", kFiles + "[ALIAS]\nstart = intro\nbegin = START\n",
     "Error 2161: GUIDE.HPJ, line 5: alias 'begin' names the alias 'START'; an alias must name a "
     "context string",
     false},
    {"windows are written", kFiles + "[WINDOWS]\nmain=\"Guide\"\nnote=\"Note\",(10,10,500,300),0,(255,255,224)\n",
     "", true},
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
     "Warning 3031: GUIDE.HPJ, line 4: build tag longer than 32 characters: ignored", true, 1},
    {"build tag of other characters", kFiles + "[BUILDTAGS]\nno-go\n",
     "Warning 3051: GUIDE.HPJ, line 4: build tag 'no-go' has characters other than letters, "
     "digits and '_': ignored",
     true, 1},
    {"build tag given twice", kFiles + "[BUILDTAGS]\nAdvanced\nADVANCED\n",
     "Warning 3133: GUIDE.HPJ, line 5: build tag 'ADVANCED' given twice", true, 3},
    {"more than 32 build tags", kFiles + "[BUILDTAGS]\n" + ManyBuildTags(),
     "Warning 3011: GUIDE.HPJ, line 36: more than 32 build tags: 'T33' ignored", true, 1},

    // Topic files, and the names that must lead to a topic.
    {"jump to no topic", kFiles,
     "Warning 4113: GUIDE.RTF, topic 1: unresolved jump or pop-up 'gloss_x'", true, 3,
     Topic("See {\\uldb the glossary}{\\v gloss_x}.")},
    {"pop-up to no topic", kFiles,
     "Warning 4113: GUIDE.RTF, topic 1: unresolved jump or pop-up 'nowhere'", true, 3,
     Topic("{\\ul a word}{\\v nowhere}")},
    {"unresolved jumps left out at WARNING=2", "[OPTIONS]\nWARNING=2\n" + kFiles, "", true, 0,
     Topic("{\\uldb x}{\\v gloss_x}")},
    {"CONTENTS of no topic", "[OPTIONS]\nCONTENTS=nowhere\n" + kFiles,
     "Warning 4056: GUIDE.HPJ, line 2: CONTENTS names 'nowhere', which no topic defines: the "
     "first topic is the contents",
     true, 1},
    {"[MAP] name of no topic", kFiles + "[MAP]\n#include <ids.h>\n",
     "Warning 4098: ids.h, line 2: [MAP] names 'gone', which no topic defines", true, 1},
    {"alias of no topic", kFiles + "[ALIAS]\nstart = gone\n",
     "Warning 4098: GUIDE.HPJ, line 4: alias 'start' names 'gone', which no topic defines", true, 1},
    {"context string given twice", kFiles,
     "Warning 4011: GUIDE.RTF, topic 2: context string 'intro' already used", true, 1,
     Topic("One.\\page\n#{\\footnote intro}\nTwo.")},
    {"invalid context string", kFiles,
     "Warning 4031: GUIDE.RTF, topic 1: invalid context string 'bad-name'", true, 1,
     Topic("Text.", "bad-name")},
    {"missing picture", kFiles,
     "Warning 4792: GUIDE.RTF, topic 1: picture 'gone.bmp' not found: left out", true, 1,
     Topic("See \\{bmc gone.bmp\\} here.")},
    {"picture that is no .BMP", kFiles,
     "Warning 4793: GUIDE.RTF, topic 1: picture 'ids.h' is not a picture this compiler reads "
     "(not a .BMP file): left out",
     true, 1, Topic("\\{bml ids.h\\}")},
    {"picture with a palette beyond its file", kFiles,
     "Warning 4793: GUIDE.RTF, topic 1: picture 'short.bmp' is not a picture this compiler reads "
     "(the palette is cut short): left out",
     true, 1, Topic("\\{bmr short.bmp\\}")},
    {"group left open", kFiles,
     "Error 4639: GUIDE.RTF, topic 1: a group is left open at the end of the file", false, 0,
     "{\\rtf1\\ansi #{\\footnote intro}Text.\\par\n"},
    {"context string too long", kFiles,
     "Warning 4072: GUIDE.RTF, topic 1: context string longer than 255 characters: '" +
         Repeat("a", 32) + "...'",
     true, 1, Topic("Text.", Repeat("a", 256))},
    {"hash conflict", kFiles,
     "Warning 4131: GUIDE.RTF, topic 2: hash conflict between 'rax8jqo8' and '6f259ft3'", true, 1,
     Topic("One.\\page\n#{\\footnote 6f259ft3}\nTwo.", "rax8jqo8")},
    {"footnote too long", kFiles,
     "Warning 4211: GUIDE.RTF, topic 1: footnote longer than 1023 characters: cut", true, 1,
     Topic("K{\\footnote " + Repeat("k", 1024) + "}Text.")},
    {"unknown control words", kFiles,
     "Warning 9002: GUIDE.RTF: 2 unknown control word(s) skipped, the first \\frobnicate", true, 3,
     Topic("\\frobnicate Text \\wiggle2 more.")},
    {"embedded window", kFiles,
     "Warning 9005: GUIDE.RTF, topic 1: embedded window \\{ewc\\} not supported: left out", true, 1,
     Topic("\\{ewc hello.dll, Window, data\\}")},
    {"jump into no window", kFiles,
     "Warning 4151: GUIDE.RTF, topic 1: window 'gloss' of 'intro' is not in [WINDOWS]", true, 1,
     Topic("{\\uldb x}{\\v intro>gloss}")},
    {"jump into a window and another file", kFiles + "[WINDOWS]\nnote = \"Note\"\n", "", true, 0,
     Topic("{\\uldb x}{\\v intro>note} {\\ul y}{\\v %elsewhere@OTHER.HLP}")},
    {"build tag not declared", kFiles + "[BUILDTAGS]\nADVANCED\n",
     "Warning 4612: GUIDE.RTF, topic 1: build tag 'BASIC' is not in [BUILDTAGS]", true, 1,
     Topic("*{\\footnote Basic}Text.")},
    {"non-scrolling paragraph after scrolling text", kFiles,
     "Warning 4813: GUIDE.RTF, topic 1: non-scrolling paragraph after the scrolling region: it "
     "scrolls",
     true, 1, Topic("One.\\par\\keepn Two.")},
    {"topic file without topics", kFiles,
     "Error 9006: no topic to build: the topic files hold none, or BUILD= leaves none", false, 0,
     "{\\rtf1\\ansi}\n"},
    {"BUILD that leaves no topic", "[OPTIONS]\nBUILD=~BASIC\n" + kFiles + "[BUILDTAGS]\nBASIC\n",
     "Error 9006: no topic to build: the topic files hold none, or BUILD= leaves none", false, 0,
     Topic("*{\\footnote BASIC}Text.")},
    {"table of too many columns", kFiles,
     "Warning 4671: GUIDE.RTF, topic 1: a table of 33 columns (at most 32): its text is kept as "
     "paragraphs",
     true, 1, Topic("\\trowd" + Repeat("\\cellx100", 33) + "\\intbl a\\cell\\row\\pard")},
    {"table row of more cells than edges", kFiles,
     "Warning 4652: GUIDE.RTF, topic 1: a table row of 2 cells and 1 cell edges: its text is kept as "
     "paragraphs",
     true, 1, Topic("\\trowd\\cellx1000\\intbl a\\cell b\\cell\\row\\pard")},
    {"phrases of an earlier build", "[OPTIONS]\nCOMPRESS=HIGH\nOLDKEYPHRASE=YES\n" + kFiles,
     "Warning 9011: using the phrases of an earlier build ('GUIDE.PH')", true, 3, kTopicFile, "GUIDE.HPJ",
     false, true},
    {"phrase file that cannot be written", "[OPTIONS]\nCOMPRESS=HIGH\n" + kFiles,
     "Warning 9012: cannot write the phrase file 'GUIDE.PH': ", true, 1, kTopicFile, "GUIDE.HPJ", false,
     false, true},
    {"help file that cannot be written", kFiles, "Error 9003: cannot write 'GUIDE.HLP': ", false, 0,
     kTopicFile, "GUIDE.HPJ", true},
    {"help file named as the project", kFiles,
     "Error 9004: 'GUIDE.HLP' is a help file; name the project file (.HPJ)", false, 0, kTopicFile,
     "GUIDE.HLP"},
    {"topic file that is a folder", "[FILES]\nfolder.rtf\n",
     "Error 1230: GUIDE.HPJ, line 2: file 'folder.rtf' not found", false},
    // |FONT places its descriptors with a 16-bit offset: 3276 faces fit.
    {"as many fonts as a help file holds", kFiles, "", true, 0, ManyFonts(3276)},
    {"more fonts than a help file holds", kFiles,
     "Error 9007: the topic files use 3277 fonts in 3277 combinations, more than a help file can hold", false,
     0, ManyFonts(3277)},
    {"more [MAP] numbers than a help file holds", kFiles + "[MAP]\n" + Repeat("intro 1\n", 65536),
     "Error 9007: [MAP] gives 65536 context numbers, more than a help file can hold (65535)", false},
    // Topic files that hold no topic: the help file would have none.
    {"empty topic file", kFiles,
     "Error 9006: no topic to build: the topic files hold none, or BUILD= leaves none", false, 0, ""},
    {"topic file that is no RTF", kFiles,
     "Error 9006: no topic to build: the topic files hold none, or BUILD= leaves none", false, 0,
     "{\\*\\rtf1 #{\\footnote a}Hi\\par}"},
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
  WriteFile("guide.ico", std::string("\0\0\1\0\0\0", 6));
  WriteFile("pictures/dot.bmp", kDotBmp);
  WriteFile("short.bmp", kDotBmp.substr(0, 56));

  if (c.help_file_is_folder) WriteFile("GUIDE.HLP/inside", "");
  if (c.phrase_file) WriteFile("GUIDE.PH", "Hello\r\nintro\r\n");
  if (c.phrase_file_is_folder) WriteFile("GUIDE.PH/inside", "");

  Diagnostics diagnostics;
  HelpCompileOutcome outcome = CompileHelpProject(c.command, diagnostics);
  std::vector<std::string> lines;
  const Message* found = nullptr;
  for (const Message& message : diagnostics.Messages()) {
    lines.push_back(FormatMessage(message));
    // A message whose end depends on the system (why a file cannot be
    // written) is matched by its beginning.
    bool prefix = !c.message.empty() && c.message.back() == ' ';
    if (!c.message.empty() && (prefix ? lines.back().rfind(c.message, 0) == 0 : lines.back() == c.message))
      found = &message;
  }
  if (c.message.empty()) {
    EXPECT_EQ(lines, std::vector<std::string>{});
  } else {
    ASSERT_NE(found, nullptr) << "expected: " << c.message << "\nfirst given: " << (lines.empty() ? "" : lines[0]);
    EXPECT_EQ(found->message_class == MessageClass::Warning ? found->level : 0, c.level);
  }
  bool usage = c.command != "GUIDE.HPJ";
  if (!c.help_file_is_folder) {
    EXPECT_EQ(FileExists("GUIDE.HLP"), c.written);
  }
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
  EXPECT_EQ(outcome.status, c.written ? 0 : usage ? 2 : 1);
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
