#include "help_compiler/help_file_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <sstream>

#include "help_compiler/dump.h"
#include "tests/help_compiler/help_file_fixtures.h"

using namespace help_fixtures;
using namespace std::string_literals;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

std::string& FileOf(Files& files, const std::string& name) {
  for (auto& file : files)
    if (file.first == name) return file.second;
  files.emplace_back(name, "");
  return files.back().second;
}

void Remove(Files& files, const std::string& name) {
  std::erase_if(files, [&](const auto& file) { return file.first == name; });
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

const std::string kPicture = "\x86\x03\x08\x80\x00\x00\x00\x00"s;  // bmc of |bm0
const std::string kPictureFile = "\x6C\x50\x01\x00\x08\x00\x00\x00"s;
// A DIB of 4 x 4 at 8 bits (16 bytes of rows) that stores 15 raw bytes.
const std::string kShortPictureFile = kPictureFile +
    "\x06\x00\xC0\x00\xC0\x00\x02\x10\x08\x00\x08\x00\x00\x00\x00\x00\x1E\x00\x00\x00"s +
    "\x1C\x00\x00\x00\x00\x00\x00\x00"s + std::string(15, '\x01');

}  // namespace

// Each case breaks a small sound file in one way; the reader refuses it with
// a message, or reads it and the checks name the fault.
TEST(HelpFileCheckTest, NamesEachBrokenRule) {
  struct Case {
    const char* name;
    std::function<void(std::vector<Link>&)> topics;  // changes to the topics
    std::function<void(Files&)> files;               // then to the files
    PackOptions pack;
    std::function<void(std::string&)> bytes;         // then to the bytes
    bool read_fails;
    std::string expected;  // a part of the read error or of a problem
  };
  auto none_t = [](std::vector<Link>&) {};
  auto none_f = [](Files&) {};
  auto none_b = [](std::string&) {};
  const Case cases[] = {
      {"sound", none_t, none_f, {}, none_b, false, ""},
      {"a picture that is there",
       [](std::vector<Link>& l) { l[3] = TextLink(kPicture + "\x82\xFF", {"", "", ""}); },
       [](Files& f) { FileOf(f, "|bm0") = kPictureFile; }, {}, none_b, false, ""},
      {"a table row of one cell",
       [](std::vector<Link>& l) {
         l.push_back(Link{0x23,
                          "\x2A\x80\x0C"  // TopicSize 21, TopicLength 6
                          "\x01\x01\xC8\x00\x10\x00"  // one column: width 200, gap 16
                          "\x00\x00\x00\x00\x00\x00\x80\x00\x00\x00\x00\x82\xFF\xFF\xFF"s,
                          "cell\0\0"s});
       },
       none_f, {}, none_b, false, ""},
      {"a picture whose pixels are not its rows",
       [](std::vector<Link>& l) { l[3] = TextLink(kPicture + "\x82\xFF", {"", "", ""}); },
       [](Files& f) { FileOf(f, "|bm0") = kShortPictureFile; }, {}, none_b, false,
       "|bm0: 15 bytes of pixels for 4 x 4 at 8 bits a pixel"},
      {"a jump into another file names a hash of that file",
       [](std::vector<Link>& l) {
         std::string target = "\x04"s + HashBytes("nowhere") + "other.hlp\0"s;
         std::string length;
         Put16(length, static_cast<std::uint32_t>(target.size()));
         l[3] = TextLink("\xEB"s + length + target + "\x89\x82\xFF", {"", "x", "", ""});
       },
       none_f, {}, none_b, false, ""},
      {"a jump into a window |SYSTEM does not define",
       [](std::vector<Link>& l) {
         std::string target = "\x01"s + HashBytes("second") + "\x03";
         l[3] = TextLink("\xEB\x06\x00"s + target + "\x89\x82\xFF", {"", "x", "", ""});
       },
       none_f, {}, none_b, false, "a jump into window 3 of 0"},
      {"a jump by topic number", [](std::vector<Link>& l) { l[3] = TextLink("\xE1\x01\x00\x00\x00\x89\xFF"s, {"", "x", ""}); },
       none_f, {}, none_b, false, "hotspots of a Windows 3.0 file"},
      {"jump to a hash |CONTEXT lacks",
       [](std::vector<Link>& l) { l[1] = TextLink("\xE3"s + HashBytes("nowhere") + "\x89\xFF", {"", "x", ""}); },
       none_f, {}, none_b, false, "which |CONTEXT lacks"},
      {"pop-up to a hash |CONTEXT lacks",
       [](std::vector<Link>& l) { l[3] = TextLink("\xE2"s + HashBytes("nowhere") + "\x89\xFF", {"", "x", ""}); },
       none_f, {}, none_b, false, "which |CONTEXT lacks"},
      {"font out of range", [](std::vector<Link>& l) { l[3] = TextLink("\x80\x05\x00\xFF"s, {"", "x"}); }, none_f,
       {}, none_b, false, "font 5 is used, |FONT has 1"},
      {"picture missing", [](std::vector<Link>& l) { l[3] = TextLink(kPicture + "\x82\xFF", {"", "", ""}); },
       none_f, {}, none_b, false, "picture |bm0 is used and missing"},
      {"a later version's record", none_t,
       [](Files& f) { FileOf(f, "|SYSTEM") = SystemFile({{1, "Small\0"s}, {11, "\0"s}}); }, {}, none_b, false,
       "record type 11 belongs to a later version"},
      {"CONTENTS of two bytes", none_t, [](Files& f) { FileOf(f, "|SYSTEM") = SystemFile({{3, "\0\0"s}}); }, {},
       none_b, false, "a CONTENTS record of 2 bytes"},
      {"WINDOW of ten bytes", none_t, [](Files& f) { FileOf(f, "|SYSTEM") = SystemFile({{6, std::string(10, 'w')}}); },
       {}, none_b, false, "a WINDOW record of 10 bytes"},
      {"no |CONTEXT", none_t, [](Files& f) { Remove(f, "|CONTEXT"); }, {}, none_b, false, "no |CONTEXT"},
      {"no |FONT", none_t, [](Files& f) { Remove(f, "|FONT"); }, {}, none_b, false, "no |FONT"},
      {"TopicNum out of order", [](std::vector<Link>& l) { l[2] = TopicHeaderLink(5, "Second"); }, none_f, {},
       none_b, false, "topic 1: TopicNum 5"},
      {"a title |TTLBTREE does not agree with", none_t,
       [](Files& f) {
         TreeOptions o;
         o.structure = "Lz";
         FileOf(f, "|TTLBTREE") = BuildTree({{Key32(0), "First\0"s}, {Key32(17), "Other\0"s}}, o);
       },
       {}, none_b, false, "the title 'Other'"},
      {"a [MAP] number that leads nowhere", none_t,
       [](Files& f) {
         std::string map;
         Put16(map, 1);
         Put32(map, 7);
         Put32(map, 5 * 0x8000);
         FileOf(f, "|CTXOMAP") = map;
       },
       {}, none_b, false, "|CTXOMAP 7: TOPICOFFSET 0x00028000 leads to no topic"},
      {"a [MAP] number beyond the count", none_t,
       [](Files& f) {
         std::string map;
         Put16(map, 0);
         Put32(map, 7);
         Put32(map, 0);
         FileOf(f, "|CTXOMAP") = map;
       },
       {}, none_b, false, "|CTXOMAP: 0 numbers in 10 bytes, not 2"},
      {"keywords out of order", none_t,
       [](Files& f) {
         TreeOptions o;
         o.structure = "i24";
         std::string first, second;
         Put16(first, 1);
         Put32(first, 0);
         Put16(second, 1);
         Put32(second, 4);
         FileOf(f, "|KWBTREE") = BuildTree({{"beta\0"s, first}, {"Alpha\0"s, second}}, o);
         FileOf(f, "|KWDATA") = Key32(0) + Key32(17);
       },
       {}, none_b, false, "|KWBTREE: key 'Alpha' does not sort after 'beta'"},
      {"keywords that count more topics than |KWDATA holds", none_t,
       [](Files& f) {
         TreeOptions o;
         o.structure = "i24";
         std::string data;  // two topics each, from the same place
         Put16(data, 2);
         Put32(data, 0);
         FileOf(f, "|KWBTREE") = BuildTree({{"alpha\0"s, data}, {"beta\0"s, data}}, o);
         FileOf(f, "|KWDATA") = Key32(0) + Key32(17) + Key32(0);
       },
       {}, none_b, true, "|KWBTREE counts more topics than |KWDATA holds"},
      {"EntireFileSize", none_t, none_f, {}, [](std::string& b) { Set32(b, 12, Get32(b, 12) + 1); }, false,
       "EntireFileSize"},
      {"ReservedSpace below UsedSpace + 9", none_t, none_f, {.sorted = true, .slack = -1}, none_b, false,
       "ReservedSpace"},
      {"directory not sorted", none_t, [](Files& f) { std::swap(f[0], f[3]); }, {.sorted = false}, none_b, false,
       "the directory: key '|FONT' does not sort after '|TOPIC'"},
      {"PrevBlock that names another link", none_t,
       [](Files& f) { Set32(FileOf(f, "|TOPIC"), 12 + Get32(FileOf(f, "|TOPIC"), 12) + 8, 0x40); }, {}, none_b,
       false, "as the one before"},
      {"a later version's keyword tree", none_t,
       [](Files& f) {
         TreeOptions o;
         o.structure = "F24";
         std::string data;
         Put16(data, 1);
         Put32(data, 0);
         FileOf(f, "|KWBTREE") = BuildTree({{"alpha\0"s, data}}, o);
         FileOf(f, "|KWDATA") = Key32(0);
       },
       {}, none_b, false, "|KWBTREE: Structure 'F24', not 'i24'"},
      {"face names of a later version's size", none_t,
       [](Files& f) {
         std::string& font = FileOf(f, "|FONT");
         font[6] = 8 + 32;
         font.insert(28, 12, '\0');
       },
       {}, none_b, false, "|FONT: face names of 32 bytes, not 20"},
      {"|KWMAP that names another page", none_t,
       [](Files& f) {
         TreeOptions o;
         o.structure = "i24";
         std::string data;
         Put16(data, 1);
         Put32(data, 0);
         FileOf(f, "|KWBTREE") = BuildTree({{"alpha\0"s, data}}, o);
         FileOf(f, "|KWDATA") = Key32(0);
         std::string map;
         Put16(map, 1);
         Put32(map, 0);
         Put16(map, 1);  // the only leaf is page 0
         FileOf(f, "|KWMAP") = map;
       },
       {}, none_b, false, "|KWMAP does not list each leaf page"},
      {"a scrolling region in another topic", none_t,
       [](Files& f) { Set32(FileOf(f, "|TOPIC"), 12 + 21 + 20, Get32(FileOf(f, "|TOPIC"), 12 + 21 + 24)); }, {},
       none_b, false, "topic 0: a region starts at"},
      {"a block header that names another first link", none_t, [](Files& f) { Set32(FileOf(f, "|TOPIC"), 4, 0x20); },
       {}, none_b, false, "|TOPIC block 0: FirstTopicLink 0x00000020, not 0x0000000C"},
      {"NextBlock outside the blocks", none_t, [](Files& f) { Set32(FileOf(f, "|TOPIC"), 12 + 12, 0x7FF0); }, {},
       none_b, true, "lies outside the blocks"},
      {"NextBlock back to the first link", none_t,
       [](Files& f) {
         std::string& topic = FileOf(f, "|TOPIC");
         std::uint32_t second = 12 + Get32(topic, 12);
         Set32(topic, second + 12, 12);  // the second link's NextBlock
       },
       {}, none_b, true, "does not come after"},
      {"an unknown formatting command", [](std::vector<Link>& l) { l[3] = TextLink("\x99\xFF"s, {"", ""}); },
       none_f, {}, none_b, true, "unknown formatting command 0x99"},
      {"phrases without |Phrases",
       [](std::vector<Link>& l) { l[3].decoded_length2 = 40; }, none_f, {}, none_b, true, "there is no |Phrases"},
      {"text before the first topic header", [](std::vector<Link>& l) { l.erase(l.begin()); }, none_f, {}, none_b,
       true, "before the first topic header"},
      {"a copy before the start of its block", none_t,
       [](Files& f) {
         FileOf(f, "|SYSTEM") = SystemFile({}, 4);
         FileOf(f, "|TOPIC") = FileOf(f, "|TOPIC").substr(0, 12) + "\x02" "a" "\x05\x00"s;
       },
       {}, none_b, true, "|TOPIC block 0: a copy reaches 6 bytes back from byte 1, before the start"},
      {"two names for one large file", none_t, [](Files& f) { FileOf(f, "|bm0") = std::string(4000, 'x'); }, {},
       [](std::string& b) {
         std::size_t big = b.find("|bm0"s + '\0'), other = b.find("|SYSTEM"s + '\0');
         Set32(b, other + 8, Get32(b, big + 5));
       },
       true, "the directory's files add up to more than the file holds"},
      {"not a help file", none_t, none_f, {}, [](std::string& b) { b[0] = 'M'; }, true, "not a help file"},
      {"|SYSTEM magic", none_t, [](Files& f) { FileOf(f, "|SYSTEM")[0] = 1; }, {}, none_b, true, "|SYSTEM: magic"},
      {"a Windows 3.0 file", none_t, [](Files& f) { FileOf(f, "|SYSTEM") = SystemFile({}, 0, 15); }, {}, none_b,
       true, "Windows 3.0"},
      {"leaves in a ring", none_t, [](Files& f) { FileOf(f, "|CONTEXT")[38 + 6] = FileOf(f, "|CONTEXT")[38 + 7] = 0; }, {}, none_b, true,
       "|CONTEXT: the chain of leaves comes back to page 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Link> topics = SmallTopics();
    c.topics(topics);
    Files files = SmallHelpFiles(topics);
    c.files(files);
    std::string bytes = PackHelpFile(files, c.pack);
    c.bytes(bytes);
    HelpFileRead read = ReadHelpFile(bytes);
    if (c.read_fails) {
      EXPECT_FALSE(read.file);
      EXPECT_NE(read.error.find(c.expected), std::string::npos) << read.error;
      continue;
    }
    ASSERT_TRUE(read.file) << read.error;
    std::vector<std::string> problems = CheckHelpFile(*read.file);
    // Unresolved jumps are listed apart: a sound file may hold them.
    std::vector<std::string> jumps = UnresolvedJumps(*read.file);
    bool jump_case = c.expected.find("which |CONTEXT lacks") != std::string::npos;
    if (jump_case || c.expected.empty()) {
      EXPECT_EQ(jumps.empty(), !jump_case) << Joined(jumps);
    }
    if (jump_case) {
      EXPECT_EQ(problems, std::vector<std::string>{});
      problems = jumps;
    }
    if (c.expected.empty()) {
      EXPECT_EQ(problems, std::vector<std::string>{});
    } else {
      EXPECT_NE(Joined(problems).find(c.expected), std::string::npos) << Joined(problems);
    }
  }
}

// Whatever the bytes, reading, checking and dumping end with a file or a
// message, never a crash (the sanitizer builds run this too): every
// shortened file is refused or found at fault, and so are damaged ones.
TEST(HelpFileCheckTest, ShortenedAndDamagedFilesGiveAMessage) {
  std::vector<std::string> originals = {PackHelpFile(SmallHelpFiles(SmallTopics()))};
  if (!FixtureMissing()) originals.push_back(ReadWholeFile(FixtureFolder() + "/doc.hlp"));
  for (const std::string& original : originals) {
    for (std::size_t size = 0; size < original.size(); ++size) {
      HelpFileRead read = ReadHelpFile(std::string_view(original).substr(0, size));
      if (!read.file) {
        EXPECT_FALSE(read.error.empty());
        continue;
      }
      EXPECT_FALSE(CheckHelpFile(*read.file).empty()) << "cut at " << size;
    }
    std::mt19937 random(13);
    for (int round = 0; round < 3000; ++round) {
      std::string bytes = original;
      int changes = 1 + round % 4;
      for (int i = 0; i < changes; ++i)
        bytes[random() % bytes.size()] = static_cast<char>(random());
      HelpFileRead read = ReadHelpFile(bytes);
      if (!read.file) {
        EXPECT_FALSE(read.error.empty());
        continue;
      }
      std::ostringstream out;
      DumpHelpFile(*read.file, out);
      CheckHelpFile(*read.file);
      EXPECT_FALSE(out.str().empty());
    }
  }
}
