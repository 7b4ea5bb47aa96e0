#include "help_compiler/lz77.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string RandomBytes(std::size_t size, unsigned seed, int alphabet) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, alphabet - 1);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(byte(random));
  return bytes;
}

std::string HelpText(std::size_t size) {
  static const char* const kWords[] = {"the ", "help ", "topic ", "file ", "jump ", "to ", "a ", "window ",
                                       "Quillmark ", "compiler\r\n", "context ", "string. "};
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> word(0, std::size(kWords) - 1);
  std::string text;
  while (text.size() < size) text += kWords[word(random)];
  text.resize(size);
  return text;
}

// Walks an encoded stream and returns the greatest distance any copy reaches
// back beyond the start: 0 when every copy stays inside the object.
std::size_t FarthestBeforeStart(const std::string& encoded) {
  std::size_t produced = 0, worst = 0, pos = 0;
  while (pos < encoded.size()) {
    unsigned flags = static_cast<unsigned char>(encoded[pos++]);
    for (int bit = 0; bit < 8 && pos < encoded.size(); ++bit) {
      if (!(flags & (1u << bit))) {
        ++pos;
        ++produced;
        continue;
      }
      unsigned code = static_cast<unsigned char>(encoded[pos]) | static_cast<unsigned char>(encoded[pos + 1]) << 8;
      pos += 2;
      std::size_t distance = (code & 0xFFF) + 1;
      if (distance > produced) worst = std::max(worst, distance - produced);
      produced += (code >> 12) + 3;
    }
  }
  return worst;
}

const Lz77Parse kParses[] = {Lz77Parse::Greedy, Lz77Parse::Smallest};

}  // namespace

TEST(Lz77Test, DecodeOfEncodeGivesTheInputBackAndNoCopyReachesBeforeTheStart) {
  struct Case {
    const char* name;
    std::string input;
  };
  const Case cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"a run, copied over itself", std::string(5000, 'a')},
      {"random bytes", RandomBytes(20000, 1, 256)},
      {"random over four letters", RandomBytes(20000, 2, 4)},
      {"help text of one block", HelpText(16372)},
      {"help text longer than the window", HelpText(100000)},
      {"zeros", std::string(3000, '\0')},
  };
  for (const Case& c : cases) {
    for (Lz77Parse parse : kParses) {
      SCOPED_TRACE(std::string(c.name) + (parse == Lz77Parse::Smallest ? ", smallest" : ", greedy"));
      std::string encoded = Lz77Encode(c.input, parse);
      Lz77Decoded decoded = Lz77Decode(encoded);
      ASSERT_TRUE(decoded.ok()) << decoded.error;
      EXPECT_EQ(decoded.data, c.input);
      EXPECT_EQ(FarthestBeforeStart(encoded), 0u);
    }
  }
}

// The smallest code is never longer than the greedy one, and where the room
// is limited it holds at least as much of the input.
TEST(Lz77Test, TheSmallestCodeIsNoLongerThanTheGreedyOne) {
  const std::string inputs[] = {HelpText(16384), RandomBytes(16384, 6, 4), RandomBytes(4000, 7, 256),
                                std::string(5000, 'a') + HelpText(3000)};
  std::size_t greedy_total = 0, smallest_total = 0;
  for (std::size_t i = 0; i < std::size(inputs); ++i) {
    SCOPED_TRACE("input " + std::to_string(i));
    std::size_t greedy = Lz77Encode(inputs[i]).size();
    std::size_t smallest = Lz77Encode(inputs[i], Lz77Parse::Smallest).size();
    EXPECT_LE(smallest, greedy);
    greedy_total += greedy;
    smallest_total += smallest;
    Lz77Block fast = Lz77EncodePrefix(inputs[i], {}, 2000);
    Lz77Block small = Lz77EncodePrefix(inputs[i], {}, 2000, Lz77Parse::Smallest);
    EXPECT_GE(small.consumed, fast.consumed);
  }
  // On help text it finds a shorter code, not only the same one.
  EXPECT_LT(smallest_total, greedy_total);
}

TEST(Lz77Test, TextAndRunsGetSmaller) {
  EXPECT_LT(Lz77Encode(HelpText(16000)).size(), 16000u / 2);
  // A copy makes at most 18 bytes of its two (and an eighth of a flag byte).
  EXPECT_LT(Lz77Encode(std::string(4096, ' ')).size(), 4096u * 2125 / 18000 + 4);
  // Incompressible input grows by at most one flag byte in eight.
  EXPECT_LE(Lz77Encode(RandomBytes(8000, 3, 256)).size(), 8000u + 1000u);
}

TEST(Lz77Test, DecodesTheFormatsGroupsAndRefusesBrokenOnes) {
  struct Case {
    const char* name;
    std::string input;
    std::size_t max_output;
    std::string data;   // when sound
    std::string error;  // a part of the message when broken
  };
  using namespace std::string_literals;
  const Case cases[] = {
      // Flag 0x08: three literals, then a copy of 3 + 1 bytes from 3 back.
      {"copy", "\x08" "abc" "\x02\x10"s, SIZE_MAX, "abcabca", ""},
      // A copy of 18 from 1 back runs over the bytes it makes.
      {"overlapping copy", "\x02" "z" "\x00\xF0"s, SIZE_MAX, "z" + std::string(18, 'z'), ""},
      {"ends mid-group", "\x00" "ab"s, SIZE_MAX, "ab", ""},
      {"stops at the limit", "\x00" "abcdefgh"s, 5, "abcde", ""},
      {"copy before the start", "\x02" "a" "\x01\x00"s, SIZE_MAX, "", "before the start"},
      {"copy as the first item", "\x01\x00\x00"s, SIZE_MAX, "", "before the start"},
      {"code cut short", "\x02" "a" "\x01"s, SIZE_MAX, "", "cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lz77Decoded decoded = Lz77Decode(c.input, c.max_output);
    if (c.error.empty()) {
      ASSERT_TRUE(decoded.ok()) << decoded.error;
      EXPECT_EQ(decoded.data, c.data);
    } else {
      EXPECT_NE(decoded.error.find(c.error), std::string::npos) << decoded.error;
    }
  }
}

// A block's code: as much of the input as fills the room, and no more room
// left than a trailing flag byte (which decodes to nothing).
TEST(Lz77Test, APrefixFillsItsRoomAndDecodesToWhatItConsumed) {
  struct Case {
    const char* name;
    std::string input;
    std::size_t room;
  };
  const Case cases[] = {
      {"help text, room for part of it", HelpText(16384), 4084},
      {"random bytes", RandomBytes(16384, 4, 256), 4084},
      {"four letters", RandomBytes(16384, 5, 4), 4084},
      {"room for the whole input", HelpText(3000), 4084},
      {"a run that fits whole", std::string(16384, 'a'), 4084},
      {"room for one group's flag only", "abcdef", 1},
      {"room for one literal", "abcdef", 2},
  };
  for (const Case& c : cases) {
    for (Lz77Parse parse : kParses) {
      SCOPED_TRACE(std::string(c.name) + (parse == Lz77Parse::Smallest ? ", smallest" : ", greedy"));
      Lz77Block block = Lz77EncodePrefix(c.input, {}, c.room, parse);
      ASSERT_LE(block.bytes.size(), c.room);
      Lz77Decoded decoded = Lz77Decode(block.bytes);
      ASSERT_TRUE(decoded.ok()) << decoded.error;
      EXPECT_EQ(decoded.data, c.input.substr(0, block.consumed));
      if (block.consumed < c.input.size()) {
        EXPECT_GE(block.bytes.size() + 1, c.room);
        // The room's padding adds nothing: the code fills it, or a flag byte
        // that starts no item ends it.
        std::string padded = block.bytes + std::string(c.room - block.bytes.size(), '\0');
        EXPECT_EQ(Lz77Decode(padded).data, decoded.data);
      }
    }
  }
  for (Lz77Parse parse : kParses)
    EXPECT_EQ(Lz77EncodePrefix(HelpText(20000), {}, SIZE_MAX, parse).bytes, Lz77Encode(HelpText(20000), parse));
}

// Bytes kept literal can be changed after encoding: the code's length and
// its copies stay, and refreshing its literals decodes to the new bytes.
TEST(Lz77Test, LiteralRangesCanBeSetAfterEncoding) {
  std::string input = HelpText(12000);
  std::vector<ByteRange> ranges = {{0, 8}, {100, 112}, {5000, 5004}, {11990, 12000}};
  for (Lz77Parse parse : kParses) {
    SCOPED_TRACE(parse == Lz77Parse::Smallest ? "smallest" : "greedy");
    Lz77Block block = Lz77EncodePrefix(input, ranges, SIZE_MAX, parse);
    std::string changed = input;
    std::mt19937 random(9);
    for (const ByteRange& range : ranges)
      for (std::size_t i = range.begin; i < range.end; ++i) changed[i] = static_cast<char>(random());
    Lz77Block again = Lz77EncodePrefix(changed, ranges, SIZE_MAX, parse);
    EXPECT_EQ(again.bytes.size(), block.bytes.size());
    Lz77RefreshLiterals(block.bytes, changed);
    EXPECT_EQ(block.bytes, again.bytes);
    Lz77Decoded decoded = Lz77Decode(block.bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error;
    EXPECT_EQ(decoded.data, changed);
    // Without the ranges the same text is copied from where it was before.
    EXPECT_LT(Lz77Encode(input, parse).size(), block.bytes.size());
  }
}

// A block's code depends on its input alone: not on the blocks the thread
// encoded before it, nor on the thread.
TEST(Lz77Test, EachCodeDependsOnItsInputAlone) {
  const std::string inputs[] = {HelpText(16384), RandomBytes(9000, 5, 4), HelpText(300), std::string(5000, 'a')};
  std::vector<std::string> fresh;
  for (const std::string& input : inputs) {
    std::string code;
    std::thread([&] { code = Lz77EncodePrefix(input, {}, 4084).bytes; }).join();
    fresh.push_back(code);
  }
  for (int round = 0; round < 3; ++round)
    for (std::size_t i = 0; i < std::size(inputs); ++i)
      EXPECT_EQ(Lz77EncodePrefix(inputs[i], {}, 4084).bytes, fresh[i]) << "input " << i << ", round " << round;
}
