#include "compiler/fragments.h"

#include <gtest/gtest.h>

#include "compiler/topic_file.h"
#include "tests/compiler/topic_expectations.h"
#include "tests/support/test_folder.h"

namespace {

class FragmentsTest : public FolderTest {
 protected:
  // What the topic file holds for `script` between prologue and closing
  // topic, line ends turned back into "\n".
  std::string Written(const std::string& script) {
    WriteFile("F.SRC", script);
    EXPECT_EQ(CreateHelpFromMetascript("F.SRC", "F.RTF"), -1);
    std::string file = ReadFile("F.RTF");
    std::string start = Crlf(kTopicPrologue), end = Crlf(kClosingTopic);
    std::string body = file.substr(start.size(), file.size() - start.size() - end.size());
    std::string plain;
    for (char c : body) if (c != '\r') plain += c;
    return plain;
  }
};

struct Case {
  const char* script;
  const char* written;
};

TEST_F(FragmentsTest, WorkedExample) {
  EXPECT_EQ(Written(".LINK intro \" Introduction \"\n"
                    ".POP gloss_rtf \"RTF\"\n"
                    ".BOLD Warning;Caution\n"),
            " {\\uldb Introduction}{\\v intro} "
            "{\\ul RTF}{\\v gloss_rtf} "
            "{\\b  Warning} {\\b Caution} ");
}

TEST_F(FragmentsTest, Items) {
  const Case cases[] = {
      {".BOLD\n", "{\\b } "},
      {".BOLD", "{\\b } "},
      {".BOLD word\n", "{\\b  word} "},
      {".BOLD a;b;c\n", "{\\b  a} {\\b b} {\\b c} "},
      {".BOLD a; b\n", "{\\b  a} {\\b  b} "},
      {".BOLD a;;b\n", "{\\b  a} {\\b b} "},
      {".BOLD a;b;\n", "{\\b  a} {\\b b} {\\b } "},
      {".BOLD a;b;", "{\\b  a} {\\b b} "},
      {".ITALIC x {\\i y}\n", "{\\i  x {\\i y}} "},
      {".BOLDITAL x\n", "{\\b\\i  x} "},
      {".BROWSE seq:010\n", "+{\\footnote  seq:010}\n"},
      {".TMACRO CB(a);Back()\n", "!{\\footnote  CB(a)}\n!{\\footnote Back()}\n"},
      {".BITMAP logo.bmp;arrow.bmp\n", "\\{bmc  logo.bmp\\}\\{bmc arrow.bmp\\}"},
      {".LBITMAP l.bmp\n", "\\{bml  l.bmp\\}"},
      {".RBITMAP r.bmp\n", "\\{bmr  r.bmp\\}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.script), c.written) << c.script;
}

TEST_F(FragmentsTest, Numbers) {
  const Case cases[] = {
      {".FONTSIZE 12\n", "\n\\fs24\n"},
      {".FONTSIZE 12pt\n", "\n\\fs24\n"},
      {".FONTSIZE -3\n", "\n\\fs-6\n"},
      {".CFORE 4\n", "\n\\cf4\n"},
      {".CFORE 20\n", "\n\\cf20\n"},
      {".CFORE +7 trailing\n", "\n\\cf7\n"},
      {".CFORE \t9\n", "\n\\cf9\n"},  // "%d" skips the tab that is part of the token
      // No number: 0, whatever an earlier command read.
      {".CFORE 5\n.CFORE red\n.FONTSIZE\n", "\n\\cf5\n\n\\cf0\n\n\\fs0\n"},
      // Too large for 16 bits: saturated, and doubled without overflow.
      {".FONTSIZE 20000\n", "\n\\fs40000\n"},
      {".FONTSIZE 99999999999999999999\n", "\n\\fs65534\n"},
      {".CFORE -99999\n", "\n\\cf-32768\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.script), c.written) << c.script;
}

TEST_F(FragmentsTest, Hotspots) {
  const Case cases[] = {
      // Nothing behind the context string, or no context string: nothing.
      {".LINK intro\n", ""},
      {".LINK intro", ""},
      {".LINK\n", ""},
      {".LINK intro\"text\"\n", ""},
      // Without quotes the text runs to the end of the line, newline included.
      {".LINK intro Introduction\n", "{\\uldb Introduction\n}{\\v intro} "},
      {".LINK intro \"a\" tail\n", "{\\uldb a}{\\v intro} "},
      // Without a closing quote, too.
      {".LINK intro \"open\n", "{\\uldb open\n}{\\v intro} "},
      // Two spaces before the quote: the second space is the whole text.
      {".LINK intro  \"x\"\n", " {\\uldb }{\\v intro} "},
      {".LINK intro \"  x\"\n", " {\\uldb  x}{\\v intro} "},
      {".LINK intro \"x  \"\n", "{\\uldb x }{\\v intro} "},
      {".POP gloss \"arrow.bmp\"\n", "{\\ul \\{bmc arrow.bmp\\}}{\\v gloss} "},
      {".POP gloss \" arrow.bmp \"\n", " {\\ul \\{bmc arrow.bmp\\}}{\\v gloss} "},
      {".POP gloss arrow.bmp\n", "{\\ul arrow.bmp\n}{\\v gloss} "},
      {".POP g \"a.wmf\"\n.POP g \"a.dib\"\n",
       "{\\ul \\{bmc a.wmf\\}}{\\v g} {\\ul \\{bmc a.dib\\}}{\\v g} "},
      {".MACROLINK Back() \"back.BMP\"\n", "{\\uldb back.BMP}{\\v !Back()} "},
      {".MACROLINK Back() \".bmp\"\n", "{\\uldb \\{bmc .bmp\\}}{\\v !Back()} "},
      {".MACROLINK Back() \"bmp\"\n", "{\\uldb bmp}{\\v !Back()} "},
      // A macro is cut at a space; the rest from behind that space is the text.
      {".MACROLINK CB(a, b) \"x\"\n", "{\\uldb b)}{\\v !CB(a,} "},
      {".BMLINK intro \"logo.bmp\"\n", "{\\uldb \\{bmc logo.bmp\\}}{\\v intro} "},
      {".BMLINK intro \"logo\"\n", "{\\uldb \\{bmc logo\\}}{\\v intro} "},
      // An empty text is never filled from an earlier command.
      {".LINK a \"first\"\n.LINK b\n", "{\\uldb first}{\\v a} "},
  };
  for (const Case& c : cases) EXPECT_EQ(Written(c.script), c.written) << c.script;
}

TEST_F(FragmentsTest, FragmentsBringNoTitleAndStandBeforeTheAutomaticOne) {
  EXPECT_EQ(Written(".TOPIC a\n.BOLD b\ntext\n"),
            "#{\\footnote a}\n{\\b  b} ${\\footnote a}\ntext\n\\page");
}

TEST_F(FragmentsTest, EachPieceIsOneWriteAndAFullDiskStopsThePass) {
  WriteFile("F.SRC", std::string(400000, 'x') + "\n" + ".BOLD a;b;c\n");
  EXPECT_EQ(CreateHelpFromMetascript("F.SRC", "/dev/full"), 0);
  EXPECT_EQ(platform.Codes(), std::vector<unsigned>{9});
}

TEST(LeadingNumberTest, ReadsLikePercentD) {
  struct { const char* token; int value; } cases[] = {
      {"12", 12}, {"12pt", 12}, {"-5", -5}, {"+5", 5}, {"", 0}, {"pt", 0}, {"+", 0},
      {"32767", 32767}, {"32768", 32767}, {"-32768", -32768}, {"-32769", -32768},
      {"\t\v7", 7}, {"007", 7},
  };
  for (const auto& c : cases) EXPECT_EQ(LeadingNumber(c.token), c.value) << c.token;
}

}  // namespace
