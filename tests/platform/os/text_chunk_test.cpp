// Reading a file in chunks gives each of its lines once, cleaned by the
// reading rules, wherever the block boundaries fall, and in any order.
#include "platform/os/text_chunk.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace {

constexpr size_t kBlock = TextChunk::kBlockSize;

// What the reading rules make of a whole file.
std::string Cleaned(std::string bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
  if (size_t stop = bytes.find('\x1A'); stop != std::string::npos) bytes.resize(stop);
  std::erase(bytes, '\r');
  return bytes;
}

size_t CountLines(const std::string& text) {
  size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  return lines + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

struct Chunk {
  std::string text;
  size_t lines;
  bool ends_input;
  size_t next_block;
  friend bool operator==(const Chunk&, const Chunk&) = default;
};

Chunk ReadChunk(TextChunk& chunk, int fd, size_t block) {
  EXPECT_TRUE(chunk.ReadLines(fd, block)) << block;
  std::string text(chunk.data(), chunk.size());
  // The map finds every newline, and nothing else.
  size_t at = 0;
  for (size_t newline = chunk.NextNewline(0); newline < chunk.size(); newline = chunk.NextNewline(at)) {
    EXPECT_EQ(newline, text.find('\n', at)) << block;
    at = newline + 1;
  }
  EXPECT_EQ(text.find('\n', at), std::string::npos) << block;
  return {text, CountLines(text), chunk.ends_input(), chunk.next_block()};
}

// The chunks of the file, block after block, up to the one that ends the
// input.
std::vector<Chunk> ReadForward(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY);
  TextChunk chunk;
  std::vector<Chunk> chunks;
  for (size_t block = 0; block < (1 << 20); ++block) {
    chunks.push_back(ReadChunk(chunk, fd, block));
    if (chunks.back().ends_input) break;
  }
  ::close(fd);
  return chunks;
}

struct Case {
  const char* name;
  std::string bytes;
};

std::string Lines(size_t count, size_t length, const char* end = "\n") {
  std::string text;
  for (size_t i = 0; i < count; ++i) text += std::string(length - std::strlen(end), 'a' + i % 26) + end;
  return text;
}

std::string RandomFile(unsigned seed) {
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < 5 * kBlock) {
    size_t length = random() % 8 == 0 ? random() % (2 * kBlock) : random() % 200;
    text += std::string(length, static_cast<char>('a' + random() % 26));
    text += random() % 3 == 0 ? "\r\n" : "\n";
  }
  return text;
}

class TextChunkTest : public FolderTest {};

TEST_F(TextChunkTest, ChunksHoldEveryLineOnceWhereverTheBlocksEnd) {
  const Case cases[] = {
      {"empty", ""},
      {"one line without a newline", "only"},
      {"a byte order mark", "\xEF\xBB\xBF" + Lines(3000, 100)},
      {"a newline that ends the first block", Lines(1, kBlock) + "next\n"},
      {"a newline that begins the second block", Lines(1, kBlock + 1) + "next\n"},
      {"CR LF across the blocks", std::string(kBlock - 1, 'x') + "\r\n" + "next\n"},
      {"exactly one block", Lines(1, kBlock)},
      {"exactly one block without a newline", std::string(kBlock, 'x')},
      {"a line over several blocks", "first\n" + std::string(3 * kBlock + 17, 'x') + "\nlast\n"},
      {"a line that ends in the look-ahead", std::string(kBlock + 100, 'x') + "\nlast"},
      {"Ctrl-Z in a later block", Lines(6000, 100) + "\x1Alost\nlost\n"},
      {"Ctrl-Z just past a block", std::string(kBlock + 10, 'x') + "\x1Alost\n"},
      {"Ctrl-Z in a line over several blocks", std::string(2 * kBlock + 70000, 'x') + "\x1Alost\nlost\n"},
      {"random lines", RandomFile(1)},
      {"more random lines", RandomFile(2)},
  };
  for (const Case& c : cases) {
    WriteFile("t.src", c.bytes);
    std::vector<Chunk> chunks = ReadForward("t.src");
    std::string text;
    size_t lines = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
      text += chunks[i].text;
      lines += chunks[i].lines;
      // Every chunk but the input's last ends with its line.
      if (i + 1 < chunks.size() && !chunks[i].text.empty()) {
        EXPECT_EQ(chunks[i].text.back(), '\n') << c.name;
      }
      // The blocks that a chunk's last line runs through hold nothing.
      for (size_t k = i + 1; k < chunks[i].next_block && k < chunks.size(); ++k) {
        EXPECT_EQ(chunks[k].text, "") << c.name << " block " << k;
      }
    }
    EXPECT_EQ(text, Cleaned(c.bytes)) << c.name;
    EXPECT_EQ(lines, CountLines(Cleaned(c.bytes))) << c.name;

    // Each chunk is the same when the blocks are read backwards.
    int fd = ::open("t.src", O_RDONLY);
    TextChunk chunk;
    for (size_t block = chunks.size(); block-- > 0;) {
      EXPECT_EQ(ReadChunk(chunk, fd, block), chunks[block]) << c.name << " block " << block;
    }
    ::close(fd);
  }
}

TEST_F(TextChunkTest, LinesLongerThanTheLimitAreRefusedWhole) {
  WriteFile("t.src", "short\n" + std::string(3 * kBlock, 'x') + "\nshort\n");
  int fd = ::open("t.src", O_RDONLY);
  TextChunk chunk;
  EXPECT_FALSE(chunk.ReadLines(fd, 0, 2 * kBlock));
  EXPECT_EQ(chunk.size(), 0u);
  EXPECT_TRUE(chunk.ReadLines(fd, 0, 4 * kBlock));
  EXPECT_EQ(chunk.size(), 6 + 3 * kBlock + 1);
  ::close(fd);
}

TEST(ByteBitsTest, EveryFormFindsTheSameBytes) {
  std::mt19937 random(7);
  for (int round = 0; round < 2000; ++round) {
    char bytes[64];
    for (char& c : bytes) {
      // Newlines and carriage returns, bytes next to them in value, and
      // high bytes.
      const char choices[] = {'\n', '\r', '\x0B', '\x0C', '\x09', '\x8A', 'a', '\0', '\xFF'};
      c = choices[random() % std::size(choices)];
    }
    for (char wanted : {'\n', '\r'}) {
      uint64_t expected = 0;
      for (int i = 0; i < 64; ++i) {
        if (bytes[i] == wanted) expected |= uint64_t{1} << i;
      }
      ASSERT_EQ(ByteBitsPortable(bytes, wanted), expected) << round;
      ASSERT_EQ(ByteBits(bytes, wanted), expected) << round;
    }
  }
}

}  // namespace
