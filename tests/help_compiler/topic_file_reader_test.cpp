/*
 * Checks the topic file reader by feeding it small RTF texts and comparing what comes back as
 * plain strings. Render flattens a model into one readable line for the table of dialect cases,
 * while ReadOutcome adds line numbers, places, faces and messages so that two reads of one text
 * can be compared exactly. The reference is a read in a single chunk on one thread; the chunked,
 * threaded and mapped reads must give the same result. The remaining tests look at fields
 * directly: open groups at the end, source lines, merged font faces and a file that does not
 * exist.
 */
#include "help_compiler/topic_file_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <fstream>

namespace {

// The model as a line of text: each topic "[#ctx $title Kkw +browse !macro
// *tag]" and its paragraphs after " | "; formatted runs "(attrs:text)";
// hotspots "[jump:ctx ...]"; pictures "<bmc:file>".
std::string Format(const HelpModel& model, const CharacterFormat& f) {
  // The order of the letters is fixed here and does not follow the RTF, so {\b\i both} and {\i\b
  // both} would both print as (bi:both). A format with the default values gives an empty string,
  // which Render takes as the sign to print the text bare.
  std::string attrs;
  if (f.bold) attrs += 'b';
  if (f.italic) attrs += 'i';
  if (f.underline) attrs += 'u';
  if (f.double_underline) attrs += 'd';
  if (f.strike) attrs += 's';
  if (f.small_caps) attrs += 'k';
  // 24 half-points (12 points) is the size that goes unprinted: \fs28 shows as h28, and text after
  // \plain shows no size at all.
  if (f.half_points != 24) attrs += "h" + std::to_string(f.half_points);
  if (f.colour) {
    char buffer[16];
    // Padding to six hex digits keeps leading zeros, so \red000\green000\blue128 prints as
    // c000080. The 16 bytes would hold even eight digits with the c and the NUL.
    std::snprintf(buffer, sizeof buffer, "c%06X", *f.colour);
    attrs += buffer;
  }
  // The face is an index into model.faces and may be negative or past the end, so the range is
  // checked before the lookup. An index out of range prints nothing, just as Arial does: after \f7
  // the expected text is (h28:e). A test that must tell the two apart has to look at the index
  // itself.
  if (f.face >= 0 && static_cast<std::size_t>(f.face) < model.faces.size() &&
      model.faces[f.face].name != "Arial")
    attrs += "F" + model.faces[f.face].name;
  return attrs;
}

std::string Render(const HelpModel& model) {
  std::string out;
  for (const Topic& topic : model.topics) {
    // A topic adds at least its brackets, so out is empty only before the first one and the
    // separator falls strictly between topics.
    if (!out.empty()) out += " || ";
    // The topic's own number is printed, not its position in the model. This is how "A\page\page
    // B\page" can be seen to give topics 1 and 3, the empty page having used up number 2.
    out += "[" + std::to_string(topic.number);
    for (const SourceText& c : topic.context_strings) out += " #" + c.text;
    if (topic.title) out += " $" + topic.title->text;
    for (const SourceText& k : topic.keywords) out += " K" + k.text;
    for (const SourceText& b : topic.browse) out += " +" + b.text;
    for (const SourceText& m : topic.entry_macros) out += " !" + m.text;
    for (const SourceText& t : topic.build_tags) out += " *" + t.text;
    out += "]";
    for (const Paragraph& paragraph : topic.paragraphs) {
      // The bar is written before the content, so an empty paragraph still shows: "\par" followed
      // by "x" ends as " | |x".
      out += " |";
      // Other alignments print nothing, which is why \qj is expected to look like a plain
      // paragraph.
      if (paragraph.alignment == Alignment::Center) out += "{qc}";
      if (paragraph.alignment == Alignment::Right) out += "{qr}";
      std::string layout;
      // The values print in this order whatever the order in the RTF, and zeros are left out, so a
      // paragraph after \pard gets no braces. The expected strings show sl280 for \sl-280: the
      // model does not keep that sign.
      const std::pair<const char*, int> spacing[] = {
          {"sb", paragraph.space_before}, {"sa", paragraph.space_after},   {"sl", paragraph.line_spacing},
          {"li", paragraph.left_indent},  {"ri", paragraph.right_indent}, {"fi", paragraph.first_indent}};
      for (const auto& [word, twips] : spacing)
        if (twips != 0) layout += std::string(layout.empty() ? "" : " ") + word + std::to_string(twips);
      // A stop prints its position and then r or c for right or centred, with no letter for other
      // kinds. The kind is set by the word before the position: "\tqr\tx2880" is expected as
      // tx2880r, and the next \tx must name its kind anew.
      for (const TabStop& tab : paragraph.tabs)
        layout += (layout.empty() ? "tx" : " tx") + std::to_string(tab.position) +
                  (tab.kind == TabKind::Right ? "r" : tab.kind == TabKind::Center ? "c" : "");
      if (paragraph.non_scrolling) layout += layout.empty() ? "keepn" : " keepn";
      if (!layout.empty()) out += "{" + layout + "}";
      for (const Inline& piece : paragraph.content) {
        // A hotspot is not one piece but a begin, the pieces of its label and an end. Writing an
        // open bracket for the first and a close bracket for the last lets the pieces between
        // print as usual, so a bold label gives [jump:x (b:a)].
        switch (piece.kind) {
          case InlineKind::Text: {
            std::string attrs = Format(model, piece.format);
            out += attrs.empty() ? piece.text : "(" + attrs + ":" + piece.text + ")";
            break;
          }
          case InlineKind::LineBreak: out += "{line}"; break;
          case InlineKind::Tab: out += "{tab}"; break;
          case InlineKind::NonBreakingSpace: out += "{~}"; break;
          case InlineKind::NonBreakingHyphen: out += "{_}"; break;
          case InlineKind::Picture:
            out += std::string("<") +
                   (piece.placement == PicturePlacement::Left    ? "bml"
                    : piece.placement == PicturePlacement::Right ? "bmr"
                                                                 : "bmc") +
                   ":" + piece.text + ">";
            break;
          case InlineKind::HotspotBegin:
            out += std::string("[") +
                   (piece.hotspot == HotspotKind::Jump    ? "jump"
                    : piece.hotspot == HotspotKind::Popup ? "popup"
                                                          : "macro") +
                   ":" + (piece.hidden ? "%" : "") + piece.text +
                   (piece.window().empty() ? "" : ">" + piece.window()) + (piece.file().empty() ? "" : "@" + piece.file()) + " ";
            break;
          case InlineKind::HotspotEnd: out += "]"; break;
        }
      }
    }
  }
  return out;
}

// One row of the dialect table. The description also becomes the test's name, so two rows must not
// have descriptions that differ only in punctuation.
struct Case {
  const char* what;
  std::string body;      // between the prologue and the closing brace
  std::string expected;  // Render of the model
  std::string messages;  // the messages, one line each
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter; without
// it a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

// The document's group is left open here and closed by the tests after the body, so a body must
// match its own braces. The colour table starts with an empty entry, which makes \cf1 red (FF0000)
// and \cf2 dark blue (000080). Font 0, the default, is Arial, the face that Format leaves out.
const std::string kPrologue =
    "{\\rtf1\\ansi \\deff0\n{\\fonttbl\n{\\f0\\fswiss Arial;}\n{\\f1\\fmodern Courier New;}\n}\n"
    "{\\colortbl;\\red255\\green000\\blue000;\\red000\\green000\\blue128;}\n";

// Two parameterised tests use this fixture, so a new row is checked both for its meaning and for
// reading alike in small chunks.
class TopicFileReaderCases : public ::testing::TestWithParam<Case> {};

TEST_P(TopicFileReaderCases, ReadsWhatTheRtfMeans) {
  const Case& c = GetParam();
  HelpModel model;
  Diagnostics diagnostics;
  // Warnings do not make the read fail: the rows that expect one still expect true. The line end
  // before the brace is no text and adds nothing to the expected string.
  bool whole = ReadTopicFileText(kPrologue + c.body + "\n}", "T.RTF", model, diagnostics);
  EXPECT_TRUE(whole);
  EXPECT_EQ(Render(model), c.expected);
  // The whole list is compared, so a row with an empty string demands that the reader stays
  // silent, and an extra warning fails it.
  std::string messages;
  for (const Message& m : diagnostics.Messages()) messages += FormatMessage(m) + "\n";
  EXPECT_EQ(messages, c.messages);
}

// Rows with NUL bytes build their body from a literal and a length, since a conversion from a
// plain C string would stop at the first NUL; the length must be recounted when such a literal
// changes. In the row of hex bytes the expected literal is split after \xe9, because the A would
// otherwise be read as another hex digit. The count in the message on unknown words is of uses,
// not of different words: \foo, \bar1 and \foo make 3.
INSTANTIATE_TEST_SUITE_P(
    Dialect, TopicFileReaderCases,
    ::testing::Values(
        Case{"paragraphs", "One\\par Two\\par", "[1] |One |Two", ""},
        Case{"line ends are no text, spaces are", "a\nb c\r\n d", "[1] |ab c d", ""},
        Case{"escapes and hex bytes", "a\\{b\\}c\\\\d\\'e9\\'41", "[1] |a{b}c\\d\xe9" "A", ""},
        Case{"special characters", "a\\~b\\_c\\-d\\tab e\\line f\tg",
             "[1] |a{~}b{_}cd{tab}e{line}f{tab}g", ""},
        Case{"character formatting in groups", "{\\b bold} {\\i it} {\\b\\i both}\\b x\\b0 y",
             "[1] |(b:bold) (i:it) (bi:both)(b:x)y", ""},
        Case{"plain resets", "\\fs20\\cf1{\\b x\\plain y}", "[1] |(bh20cFF0000:x)y", ""},
        Case{"size, colour and face", "\\fs28 a\\cf2 b\\cf0 c{\\f1 d}\\f7 e",
             "[1] |(h28:a)(h28c000080:b)(h28:c)(h28FCourier New:d)(h28:e)", ""},
        Case{"small capitals", "{\\scaps Name}", "[1] |(k:Name)", ""},
        Case{"jump", "See {\\uldb the list}{\\v list_ctx} now", "[1] |See [jump:list_ctx the list] now", ""},
        Case{"strike is a jump", "{\\strike x}{\\v y}", "[1] |[jump:y x]", ""},
        Case{"pop-up", "{\\ul word}{\\v gloss}.", "[1] |[popup:gloss word].", ""},
        Case{"macro", "{\\uldb Back}{\\v ! Back()}", "[1] |[macro:Back() Back]", ""},
        Case{"two hotspots in a row", "{\\uldb a}{\\v x}{\\ul b}{\\v y}", "[1] |[jump:x a][popup:y b]", ""},
        Case{"hotspot keeps its bold", "{\\uldb\\b a}{\\v x}", "[1] |[jump:x (b:a)]", ""},
        Case{"underline without hidden text", "{\\ul word} and {\\uldb more}", "[1] |(u:word) and (d:more)", ""},
        Case{"hidden text after plain text is a comment", "{\\v note}Text{\\v more}", "[1] |Text", ""},
        Case{"pictures", "\\{bmc a.bmp\\}\\{bml  x.bmp\\}\\{BMR y.bmp\\}",
             "[1] |<bmc:a.bmp><bml:x.bmp><bmr:y.bmp>", ""},
        Case{"a brace that is no picture", "\\{note\\}", "[1] |{note}", ""},
        Case{"a NUL byte is no character, nor part of a picture name",
             std::string("a\0b {\\ul \\{bmc x\0y.bmp\\}}{\\v z}", 31), "[1] |ab [popup:z <bmc:xy.bmp>]", ""},
        Case{"picture hotspot", "{\\uldb \\{bmc home.bmp\\}}{\\v intro} back",
             "[1] |[jump:intro <bmc:home.bmp>] back", ""},
        Case{"footnotes", "#{\\footnote  intro}${\\footnote Title\n}K{\\footnote ;a; b;;c}"
                          "+{\\footnote  s:010}!{\\footnote  M()}*{\\footnote TAG}@{\\footnote note}Text",
             "[1 #intro $Title Ka Kb Kc +s:010 !M() *TAG] |Text", ""},
        Case{"the first title counts", "${\\footnote One}${\\footnote Two}x", "[1 $One] |x", ""},
        Case{"topics", "#{\\footnote a}A\\par\\page\n#{\\footnote b}B\\page\n", "[1 #a] |A || [2 #b] |B", ""},
        Case{"an empty page is no topic", "A\\page\\page B\\page", "[1] |A || [3] |B", ""},
        Case{"a paragraph mark before the footnotes", "\\par\n#{\\footnote a}x", "[1 #a] | |x", ""},
        Case{"centred until pard", "\\qc a\\par b\\par\\pard c\\par{\\qc d\\par}e",
             "[1] |{qc}a |{qc}b |c |{qc}d |e", ""},
        Case{"destinations skipped", "{\\*\\bkmkstart x}{\\stylesheet{\\s1 Normal;}}{\\info{\\title t}}Text",
             "[1] |Text", ""},
        Case{"unknown control words, one message", "\\foo a\\bar1 b\\foo c", "[1] |abc",
             "Warning 9002: T.RTF: 3 unknown control word(s) skipped, the first \\foo\n"},
        Case{"right and justified", "\\qr a\\par\\qj b", "[1] |{qr}a |b", ""},
        Case{"spacing, indents and tab stops until pard",
             "\\li720\\ri360\\fi-360\\sb120\\sa240\\sl-280\\tx1440\\tqr\\tx2880\\tqc\\tx4000 a\\par\\pard b",
             "[1] |{sb120 sa240 sl280 li720 ri360 fi-360 tx1440 tx2880r tx4000c}a |b", ""},
        Case{"the non-scrolling region", "\\keepn Title\\par\\pard Text\\par\\keepn Late\\par",
             "[1] |{keepn}Title |Text |Late",
             "Warning 4813: T.RTF, topic 1: non-scrolling paragraph after the scrolling region: it scrolls\n"},
        Case{"jumps into windows and other files, hidden hotspots",
             "{\\uldb a}{\\v x>win}{\\uldb b}{\\v y@other.hlp}{\\ul c}{\\v %z}{\\uldb d}{\\v w@f.hlp>sec}",
             "[1] |[jump:x>win a][jump:y@other.hlp b][popup:%z c][jump:w>sec@f.hlp d]", ""},
        Case{"embedded windows are left out", "a\\{ewc my.dll, W, data\\}b", "[1] |ab",
             "Warning 9005: T.RTF, topic 1: embedded window \\{ewc\\} not supported: left out\n"},
        Case{"a topic of footnotes alone gets an empty paragraph", "#{\\footnote a}\\page\n#{\\footnote b}${\\footnote B}",
             "[1 #a] | || [2 #b $B] |", ""},
        Case{"NUL bytes are no text", std::string("a\0b", 3) + "\\'00c\\{bmc x" + std::string("\0", 1) + ".bmp\\}",
             "[1] |abc<bmc:x.bmp>", ""},
        Case{"a long footnote is cut", "${\\footnote " + std::string(1030, 'x') + "}y",
             "[1 $" + std::string(1023, 'x') + "] |y",
             "Warning 4211: T.RTF, topic 1: footnote longer than 1023 characters: cut\n"}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name;
      // GoogleTest takes only letters, digits and underscores in a parameter's name, so "size,
      // colour and face" becomes size__colour_and_face. The cast is needed because isalnum is
      // undefined for a negative char.
      for (const char* p = info.param.what; *p; ++p)
        name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
      return name;
    });

// What a read gives, with every line number: to compare two reads.
std::string ReadOutcome(const std::string& rtf, const TopicFileReading& reading) {
  HelpModel model;
  Diagnostics diagnostics;
  // The return value goes into the string too, so two reads that build the same model but disagree
  // on success compare as different.
  bool read = ReadTopicFileText(rtf, "T.RTF", model, diagnostics, reading);
  std::string out = (read ? "read: " : "failed: ") + Render(model) + "\nlines:";
  auto texts = [&out](const std::vector<SourceText>& texts) {
    for (const SourceText& t : texts) out += " " + t.text + "@" + std::to_string(t.source_line);
  };
  for (const Topic& topic : model.topics) {
    out += " [" + std::to_string(topic.number) + "@" + std::to_string(topic.source_line);
    texts(topic.context_strings);
    texts(topic.keywords);
    texts(topic.browse);
    // The title is optional and single, so it is wrapped in a list of one to go through the same
    // lambda as the other footnotes.
    if (topic.title) texts({*topic.title});
    for (const auto& [letter, keyword] : topic.letter_keywords) out += std::string(" ") + letter + keyword.text;
    // The places of hotspots and pictures, kept by the reader, are those
    // found in the text.
    std::vector<PiecePlace> hotspots, pictures;
    // The places are worked out afresh from the finished topic and held against those the reader
    // kept while reading. A topic whose places are not marked as known counts as wrong, even if
    // the lists agree.
    FindPlaces(topic, hotspots, pictures);
    if (!topic.places_known || topic.hotspots != hotspots || topic.pictures != pictures) out += " (places wrong)";
    out += " h" + std::to_string(hotspots.size()) + " pictures" + std::to_string(pictures.size());
    for (const Paragraph& paragraph : topic.paragraphs) {
      out += " p" + std::to_string(paragraph.source_line);
      for (const Inline& piece : paragraph.content) out += "," + std::to_string(piece.source_line);
      // Only the number of cells is printed for a row; what is in them shows here just through the
      // counts of hotspots and pictures.
      for (const TableRow& row : paragraph.table_row) out += " row" + std::to_string(row.cells.size());
    }
    out += "]";
  }
  out += "\nfaces:";
  // Format prints faces by name, so a different order of the face table would not show in the
  // rendered topics. Listing the table here makes it show.
  for (const FontFace& face : model.faces) out += " " + face.name;
  out += "\nmessages:\n";
  for (const Message& m : diagnostics.Messages())
    out += FormatMessage(m) + " @" + std::to_string(m.place.source_line) + "\n";
  return out;
}

// Topic files whose topics carry state from one to the next, or hold what a
// reader of chunks could get wrong at a chunk's edge.
const std::string kManyTopics[] = {
    // formatting of the document's group carried across \page
    "{\\rtf1\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times;}}{\\colortbl;\\red255\\green0\\blue0;}\n"
    "#{\\footnote a}A\\par\\page\n\\fs32\\cf1 #{\\footnote b}B\\par\\page\n\\qc\\f1 C\\page\n"
    "\\b D{\\i x\\page y}\\page\n\\pard\\plain E\\li720\\tx100\\page F\\keepn\\page G\\page\n}",
    // a table definition used again after \page; a row left open at \page
    "{\\rtf1\n\\trowd\\trgaph50\\cellx1000\\cellx2000 \\intbl a\\cell b\\cell\\row\\page\n"
    "\\intbl c\\cell d\\cell\\row\\pard\\page\n\\trowd\\cellx500 \\intbl e\\cell\\page\n f\\page\n}",
    // messages in later topics, with their lines; unknown words in several
    "{\\rtf1\nA\\page\n\\foo B\\page\nC\\par\\keepn late\\par\\page\nD\\{ewc x.dll, W\\}\\page\n"
    "${\\footnote " + std::string(1100, 't') + "}E\\bar\\page\n{\\uldb j}{\\v target}\\page\n}",
    // \page where it ends no topic, or is no control word of the text
    "{\\rtf1 a\\{ewc w.dll, \\page x\\}b\\page\n{\\*\\foo \\page}c\\page\n#{\\footnote x\\page y}d\\page\n"
    "{\\ul h}{\\v t\\page u}e\\page\\{bmc p.bmp\\}\\page\\page\\page\n}",
    // a font table and a colour table that come late; no table at first
    "{\\rtf1 a\\page\\cf1 b\\page\n{\\fonttbl{\\f3\\froman Late;}}\\f3 c\\page\n"
    "{\\colortbl;\\red0\\green0\\blue255;}\\cf1 d\\page\\plain e\\page\n}",
    "{\\rtf1{\\colortbl;\\red9\\green9\\blue9;}a\\page\\cf1 b\\page\n"
    "{\\colortbl;\\red0\\green0\\blue255;}c\\page\\cf1 d\\page e\\page\n}",
    // braces that do not match
    "{\\rtf1 a}\\page b}\\page{c\\page\n}",
    "{\\rtf1 a\\page\n{\\b b\\page\nc\\page\nd",
    // hotspots and pictures in paragraphs and in a table row
    "{\\rtf1 {\\uldb a}{\\v x}\\{bmc p.bmp\\}{\\ul b}{\\v !M()}\\par\\trowd\\cellx900 \\intbl{\\uldb c}{\\v y}"
    "\\{bml q.bmp\\}\\cell\\row\\pard{\\ul d}{\\v z}\\page\n}",
    // a hotspot whose hidden text is cut by \page; footnotes of letters
    "{\\rtf1 {\\uldb a}{\\v x\\page y} z\\page A{\\footnote w}B\\page\n{\\ul q}\\page{\\v r}\\page\n}",
};

TEST(TopicFileReaderTest, ReadInChunksOnSeveralThreadsAsInOneRead) {
  for (const std::string& rtf : kManyTopics) {
    // A chunk size of npos is never reached, so the text is read in one piece on one thread, which
    // is the reference for the loops below.
    std::string whole = ReadOutcome(rtf, {std::string::npos, 1});
    // Comparing alone would not notice places that are wrong in the same way in both reads, so the
    // reference is checked for the marker first.
    EXPECT_EQ(whole.find("(places wrong)"), std::string::npos) << whole;
    // The small sizes let a chunk end at nearly any \page, and the larger ones put several topics
    // in a chunk, so state is carried both across edges and within them.
    for (std::size_t chunk : {1u, 2u, 5u, 13u, 40u, 100u})
      for (std::size_t threads : {1u, 2u, 5u}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk) + " bytes, " + std::to_string(threads) + " threads");
        EXPECT_EQ(ReadOutcome(rtf, {chunk, threads}), whole) << rtf;
      }
  }
}

// Topics as a compiled metascript writes them, with lines longer and
// shorter than the skim's 64-byte windows and formatting set between
// topics: the skim expects every chunk's start as it is, so no chunk is
// read twice.
TEST(TopicFileReaderTest, TheSkimFindsTheStartOfEveryChunkOfOrdinaryTopics) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times;}}\n"
                    "{\\colortbl;\\red0\\green128\\blue0;}\n";
  for (int t = 0; t < 300; ++t) {
    std::string n = std::to_string(t);
    rtf += "#{\\footnote topic_" + n + "}${\\footnote Topic " + n + "}K{\\footnote key " + n + ";words}\n";
    // The size runs through 20, 22, 24 and 26 half-points from topic to topic, and the jump of the
    // last topic wraps round to topic_0.
    rtf += "\\pard\\plain\\fs" + std::to_string(20 + t % 4 * 2) + " The text of topic " + n +
           " runs on for a while, {\\b in bold}, {\\i in italics} and plain, longer than a window of the skim,"
           " with a {\\uldb jump}{\\v topic_" + std::to_string((t + 1) % 300) + "} and \\'e9 an accent.\\par\n";
    // In every third topic \cf1 comes after the last \par and before \page, so the next topic
    // begins with a colour set in the one before. A chunk starting there is right only if the skim
    // has seen that word.
    if (t % 3 == 0) rtf += "\\pard\\li720\\tx1440 Short.\\tab x\\line y\\par\n\\cf1\n";
    rtf += "\\page\n";
  }
  rtf += "}";
  std::string whole = ReadOutcome(rtf, {std::string::npos, 1});
  for (std::size_t chunk : {100u, 700u, 5000u}) {
    SCOPED_TRACE("chunks of " + std::to_string(chunk) + " bytes");
    // Made anew for each chunk size, so the numbers below belong to one read; the reader fills it
    // through the pointer passed as the third field.
    TopicFileReading::ChunkCounts counts;
    EXPECT_EQ(ReadOutcome(rtf, {chunk, 4, &counts}), whole);
    // A chunk ends after the first \page past its size.
    EXPECT_GE(counts.read, rtf.size() / (chunk + 400));
    EXPECT_EQ(counts.read_again, 0u);
  }
}

// The parts told as read cover the whole text, so that a mapped file is
// given back whole; telling them changes nothing of what is read.
TEST(TopicFileReaderTest, EveryPartOfTheTextIsToldOnceRead) {
  for (const std::string& rtf : kManyTopics) {
    std::string whole = ReadOutcome(rtf, {std::string::npos, 1});
    for (std::size_t chunk : {1u, 13u, 100u}) {
      SCOPED_TRACE("chunks of " + std::to_string(chunk) + " bytes");
      // The read runs on three threads, so the callback may be entered from more than one.
      // std::vector<bool> packs its elements into shared words, and even writes to different
      // elements would be a data race without the lock.
      std::mutex lock;
      std::vector<bool> told(rtf.size(), false);
      HelpModel model;
      Diagnostics diagnostics;
      ReadTopicFileText(rtf, "T.RTF", model, diagnostics, {chunk, 3}, [&](std::size_t begin, std::size_t end) {
        std::lock_guard<std::mutex> held(lock);
        // The ranges are half-open. A failed ASSERT leaves only the lambda, not the test, but it
        // does so before the loop could write outside the vector.
        ASSERT_LE(begin, end);
        ASSERT_LE(end, rtf.size());
        for (std::size_t i = begin; i < end; ++i) told[i] = true;
      });
      // What is required is that no byte is left out; a byte told twice would pass, since the loop
      // only sets marks.
      EXPECT_EQ(std::count(told.begin(), told.end(), false), 0) << rtf;
    }
  }
}

// A topic file on disk is mapped and given back as it is read, in chunks
// as small as a byte: the same topics and messages as from memory, also
// when the topics are taken out of the model as soon as they are told
// done (in order, each once).
TEST(TopicFileReaderTest, AFileOnDiskReadsAsItsTextInMemory) {
  const std::string path = ::testing::TempDir() + "/mapped_topics.rtf";
  auto messages = [](const Diagnostics& diagnostics) {
    std::string text;
    for (const Message& message : diagnostics.Messages()) text += FormatMessage(message) + "\n";
    return text;
  };
  for (const std::string& rtf : kManyTopics) {
    {
      // The inner scope closes the stream, so the bytes are on disk before the file is read.
      // Binary mode keeps line ends as they are, which the comparison with the text in memory
      // needs.
      std::ofstream out(path, std::ios::binary);
      out << rtf;
    }
    // The last size is larger than any of these texts, so it covers a file read as a single chunk.
    for (std::size_t chunk : {1u, 7u, 40u, 100000u}) {
      SCOPED_TRACE("chunks of " + std::to_string(chunk) + " bytes");
      // "left" is the model the reader fills and the callback empties; "taken" collects the topics
      // moved out of it. The other two are plain reads to compare with.
      HelpModel from_disk, from_memory, taken, left;
      Diagnostics disk_diagnostics, memory_diagnostics, taken_diagnostics;
      bool disk = ReadTopicFile(path, "T.RTF", from_disk, disk_diagnostics, {chunk, 2});
      bool memory = ReadTopicFileText(rtf, "T.RTF", from_memory, memory_diagnostics, {chunk, 2});
      // The callback must not be called without a topic to hand over. It appends to "taken"
      // without a lock, so it relies on calls that come one at a time and in order.
      bool told = ReadTopicFile(path, "T.RTF", left, taken_diagnostics, {chunk, 3}, [&](HelpModel& model) {
        EXPECT_FALSE(model.topics.empty());
        for (Topic& topic : model.topics) taken.topics.push_back(std::move(topic));
        // Moving the topics leaves empty shells in the vector; without the clear they would be
        // there again at the next call and be collected twice.
        model.topics.clear();
      });
      EXPECT_EQ(disk, memory);
      EXPECT_EQ(told, memory);
      EXPECT_EQ(Render(from_disk), Render(from_memory)) << rtf;
      EXPECT_TRUE(left.topics.empty());
      // A format holds only an index into the faces, and the callback moved topics alone. Without
      // this copy Render would find no faces for "taken" and leave their names out. It is made
      // after the read, when a font table that comes late has been taken in too.
      taken.faces = left.faces;
      EXPECT_EQ(Render(taken), Render(from_memory)) << rtf;
      EXPECT_EQ(messages(disk_diagnostics), messages(memory_diagnostics));
      // Some messages name a topic by number, so this also shows that numbering goes on correctly
      // after earlier topics have left the model.
      EXPECT_EQ(messages(taken_diagnostics), messages(memory_diagnostics));
    }
  }
  std::remove(path.c_str());
}

// Each case of the dialect read in the smallest chunks.
TEST_P(TopicFileReaderCases, ReadInChunksAsInOneRead) {
  std::string rtf = kPrologue + GetParam().body + "\n}";
  // The comparison goes through ReadOutcome, so it covers the line numbers that the other test of
  // these rows does not look at.
  EXPECT_EQ(ReadOutcome(rtf, {1, 3}), ReadOutcome(rtf, {std::string::npos, 1}));
}

TEST(TopicFileReaderTest, AnOpenGroupAtTheEndIsAnErrorNamingTheTopicWhereItOpened) {
  struct {
    std::string rtf;
    int topic;
    int line;
  } cases[] = {
      {"{\\rtf1 A\\page\n{\\b B\n\\page C", 2, 2},  // the bold group of topic 2
      {"{\\rtf1 A\\page\nB\\page\nC\n", 3, 3},       // the document's closing brace
      {"{\\rtf1 A\\page\nB\\page\n", 2, 2},           // ... after a last \\page
  };
  for (const auto& c : cases) {
    HelpModel model;
    Diagnostics diagnostics;
    EXPECT_FALSE(ReadTopicFileText(c.rtf, "T.RTF", model, diagnostics)) << c.rtf;
    // One message is expected even where two groups are open. ASSERT stops the test here, since
    // the lines below index the first message.
    ASSERT_EQ(diagnostics.Messages().size(), 1u) << c.rtf;
    EXPECT_EQ(FormatMessage(diagnostics.Messages()[0]),
              "Error 4639: T.RTF, topic " + std::to_string(c.topic) + ": a group is left open at the end of the file");
    EXPECT_EQ(diagnostics.Messages()[0].place.source_line, c.line) << c.rtf;
  }
}

TEST(TopicFileReaderTest, EveryTopicAndHotspotKnowsItsLine) {
  HelpModel model;
  Diagnostics diagnostics;
  ASSERT_TRUE(ReadTopicFileText("{\\rtf1\n#{\\footnote a}\nx\n{\\uldb y}{\\v b}\n\\page\n#{\\footnote c}z\n}",
                                "T.RTF", model, diagnostics));
  ASSERT_EQ(model.topics.size(), 2u);
  EXPECT_EQ(model.topics[0].source_line, 2);
  EXPECT_EQ(model.topics[0].context_strings[0].source_line, 2);
  EXPECT_EQ(model.topics[0].paragraphs[0].content[1].kind, InlineKind::HotspotBegin);
  EXPECT_EQ(model.topics[0].paragraphs[0].content[1].source_line, 4);
  EXPECT_EQ(model.topics[1].source_line, 6);
}

TEST(TopicFileReaderTest, FacesOfSeveralFilesAreMerged) {
  HelpModel model;
  Diagnostics diagnostics;
  // The two files number Arial differently: it is \f1 here, after Times, and \f0 in the second
  // file.
  ASSERT_TRUE(ReadTopicFileText("{\\rtf1\\deff1{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}}a}", "A.RTF",
                                model, diagnostics));
  ASSERT_TRUE(ReadTopicFileText("{\\rtf1\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}b}", "B.RTF", model, diagnostics));
  // The second file adds no face, as its Arial is already there. Its \f0 must therefore be
  // translated to index 1 of the shared table; keeping the file's own number would turn its text
  // into Times.
  ASSERT_EQ(model.faces.size(), 2u);
  EXPECT_EQ(model.faces[1], (FontFace{"Arial", 3}));
  ASSERT_EQ(model.topics.size(), 2u);
  EXPECT_EQ(model.topics[0].paragraphs[0].content[0].format.face, 1);
  EXPECT_EQ(model.topics[1].paragraphs[0].content[0].format.face, 1);
  EXPECT_EQ(model.topics[1].file, "B.RTF");
}

TEST(TopicFileReaderTest, AMissingFileIsAnError) {
  HelpModel model;
  Diagnostics diagnostics;
  EXPECT_FALSE(ReadTopicFile("/nonexistent/T.RTF", "T.RTF", model, diagnostics));
  // The failure must be reported as well as returned, and as a single error.
  EXPECT_EQ(diagnostics.ErrorCount(), 1);
}

}  // namespace
