// Writing text files: CR LF for every newline, buffered, in memory, or
// written behind on a thread, which must give the file the same bytes in
// the same order and report a failure it meets.
#include "platform/os/text_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace {

class TextOutputTest : public FolderTest {};

// Writes `pieces` through every kind of write, alternating; gives the text
// that the file must hold.
std::string WriteMixed(TextOutput& out, const std::vector<std::string>& pieces,
                       std::vector<std::string>& lent) {
  std::string expected;
  for (size_t i = 0; i < pieces.size(); ++i) {
    const std::string& piece = pieces[i];
    switch (i % 4) {
      case 0: EXPECT_TRUE(out.Write(piece)); expected += Crlf(piece); break;
      case 1: {
        // A piece of one line: a newline at most at its end.
        std::string line = piece;
        std::erase(line, '\n');
        EXPECT_TRUE(out.WriteLine(line + "\n"));
        expected += Crlf(line + "\n");
        break;
      }
      case 2: EXPECT_TRUE(out.WriteRaw(piece)); expected += piece; break;
      case 3: lent.push_back(piece); out.WriteLent(lent.back()); expected += piece; break;
    }
  }
  return expected;
}

std::vector<std::string> Pieces(unsigned seed, size_t total) {
  std::mt19937 random(seed);
  std::vector<std::string> pieces;
  for (size_t size = 0; size < total;) {
    size_t length = random() % 16 == 0 ? random() % (3 * TextOutput::kBufferSize) : random() % 100;
    std::string piece(length, static_cast<char>('a' + random() % 26));
    if (length > 10 && random() % 2 == 0) piece[length / 2] = '\n';
    size += length;
    pieces.push_back(std::move(piece));
  }
  return pieces;
}

TEST_F(TextOutputTest, WritingBehindGivesTheFileTheSameBytes) {
  for (bool behind : {false, true}) {
    std::vector<std::string> pieces = Pieces(behind ? 1 : 2, 40 * TextOutput::kBufferSize);
    std::vector<std::string> lent;
    lent.reserve(pieces.size());  // the lent pieces stay where they are
    TextOutput out;
    out.SetWriteBehind(behind);
    ASSERT_TRUE(out.Create("out.txt"));
    std::string expected = WriteMixed(out, pieces, lent);
    EXPECT_TRUE(out.Close());
    EXPECT_EQ(ReadFile("out.txt"), expected) << behind;
  }
}

TEST_F(TextOutputTest, TextGatheredInMemoryIsTheFilesText) {
  TextOutput out;
  out.CreateInMemory();
  std::vector<std::string> lent;
  lent.reserve(100);
  std::string expected = WriteMixed(out, Pieces(3, 3 * TextOutput::kBufferSize), lent);
  EXPECT_EQ(out.gathered(), expected);
  out.CreateInMemory();
  EXPECT_EQ(out.gathered(), "");
}

// The line ends of what Write and WriteLine took, short pieces and long,
// in memory and to a file; raw bytes are the caller's to count.
TEST_F(TextOutputTest, TheLineEndsOfTheTextWrittenAreCounted) {
  for (bool in_memory : {true, false}) {
    TextOutput out;
    if (in_memory) {
      out.CreateInMemory();
    } else {
      ASSERT_TRUE(out.Create("out.txt"));
    }
    std::vector<std::string> pieces = Pieces(4, 3 * TextOutput::kBufferSize);
    std::vector<std::string> lent;
    lent.reserve(pieces.size());
    WriteMixed(out, pieces, lent);
    size_t expected = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i % 4 == 0) expected += static_cast<size_t>(std::count(pieces[i].begin(), pieces[i].end(), '\n'));
      if (i % 4 == 1) ++expected;
    }
    EXPECT_EQ(out.newlines(), expected) << in_memory;
    if (in_memory) {
      out.CreateInMemory();
    } else {
      ASSERT_TRUE(out.Create("other.txt"));
    }
    EXPECT_EQ(out.newlines(), 0u) << "counted afresh";
  }
}

TEST_F(TextOutputTest, AFailureBehindShowsAtALaterWriteOrAtClose) {
  for (size_t size : {size_t{10}, 20 * TextOutput::kBufferSize}) {
    TextOutput out;
    out.SetWriteBehind(true);
    ASSERT_TRUE(out.Create("/dev/full"));
    std::string line(1000, 'x');
    bool failed = false;
    for (size_t written = 0; written < size && !failed; written += line.size()) failed = !out.Write(line);
    // A large text meets the failure while it is written; a small one at
    // the latest when it is closed.
    EXPECT_EQ(failed || !out.Settle(), size > TextOutput::kBufferSize) << size;
    EXPECT_FALSE(out.Close()) << size;
    EXPECT_TRUE(out.failed());
  }
}

}  // namespace
