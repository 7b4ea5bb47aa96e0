// The pictures of examples/ and docs/: made again byte for byte, their
// headers as a picture reader expects them, and their pixels as drawn.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "examples/pictures/bmp_file.h"
#include "examples/pictures/drawings.h"

namespace {

std::string ReadSourceFile(const std::string& relative) {
  std::ifstream in(std::string(QUILLMARK_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

unsigned U16(const std::string& b, size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
std::uint32_t U32(const std::string& b, size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// The fields of a .BMP file's headers, read as a picture reader reads them.
struct Header {
  std::uint32_t file_size, bits_offset, header_size;
  int width, height, planes, bits;
  std::uint32_t compression = 0, image_size = 0, colours_used = 0;
};

Header ReadHeader(const std::string& b) {
  Header h{};
  h.file_size = U32(b, 2);
  h.bits_offset = U32(b, 10);
  h.header_size = U32(b, 14);
  if (h.header_size == 12) {
    h.width = U16(b, 18);
    h.height = U16(b, 20);
    h.planes = U16(b, 22);
    h.bits = U16(b, 24);
  } else {
    h.width = static_cast<int>(U32(b, 18));
    h.height = static_cast<int>(U32(b, 22));
    h.planes = U16(b, 26);
    h.bits = U16(b, 28);
    h.compression = U32(b, 30);
    h.image_size = U32(b, 34);
    h.colours_used = U32(b, 46);
  }
  return h;
}

// Palette indexes (or 0xRRGGBB), top row first, decoded from the file's bits;
// RLE codes are checked as they are read: every row filled exactly, an end of
// line after each row but the last, the end of the picture after the last.
std::vector<std::uint32_t> DecodePixels(const std::string& b, const Header& h) {
  std::vector<std::uint32_t> pixels(static_cast<size_t>(h.width) * h.height);
  auto set = [&](int x, int row_from_bottom, std::uint32_t value) {
    if (x >= h.width || row_from_bottom >= h.height) {
      ADD_FAILURE() << "pixel " << x << "," << row_from_bottom << " outside the picture";
      return;
    }
    pixels[static_cast<size_t>(h.height - 1 - row_from_bottom) * h.width + x] = value;
  };
  size_t at = h.bits_offset;
  if (h.compression == 0) {
    size_t row_bytes = (static_cast<size_t>(h.width) * h.bits + 31) / 32 * 4;
    for (int row = 0; row < h.height; ++row, at += row_bytes) {
      for (int x = 0; x < h.width; ++x) {
        if (h.bits == 24) {
          size_t p = at + 3 * x;
          set(x, row, static_cast<unsigned char>(b[p + 2]) << 16 |
                          static_cast<unsigned char>(b[p + 1]) << 8 | static_cast<unsigned char>(b[p]));
        } else {
          size_t bit = static_cast<size_t>(x) * h.bits;
          unsigned byte = static_cast<unsigned char>(b[at + bit / 8]);
          set(x, row, (byte >> (8 - h.bits - bit % 8)) & ((1u << h.bits) - 1));
        }
      }
    }
    EXPECT_EQ(at, b.size());
    return pixels;
  }
  bool rle4 = h.compression == 2;
  int x = 0, row = 0;
  for (;;) {
    EXPECT_LT(at + 1, b.size()) << "codes run past the end of the file";
    if (at + 1 >= b.size()) break;
    unsigned count = static_cast<unsigned char>(b[at]), value = static_cast<unsigned char>(b[at + 1]);
    at += 2;
    if (count > 0) {  // a run
      for (unsigned i = 0; i < count; ++i, ++x) set(x, row, rle4 ? (i % 2 ? value & 15 : value >> 4) : value);
    } else if (value == 0 || value == 1) {  // end of line, end of picture
      EXPECT_EQ(x, h.width) << "row " << row << " not filled";
      EXPECT_EQ(value == 1, row == h.height - 1) << "end code at row " << row;
      x = 0;
      if (value == 1 || ++row == h.height) break;
    } else if (value == 2) {
      ADD_FAILURE() << "delta code";
      break;
    } else {  // absolute run of `value` indexes, padded to a word
      size_t bytes = rle4 ? (value + 1) / 2 : value;
      for (unsigned i = 0; i < value; ++i, ++x) {
        unsigned byte = static_cast<unsigned char>(b[at + (rle4 ? i / 2 : i)]);
        set(x, row, rle4 ? (i % 2 ? byte & 15 : byte >> 4) : byte);
      }
      at += bytes + bytes % 2;
    }
  }
  EXPECT_EQ(at, b.size());
  return pixels;
}

// make_pictures run into a fresh tree writes every committed picture again,
// byte for byte.
TEST(PicturesTest, CommittedFilesAreTheGeneratorsBytes) {
  char pattern[] = "/tmp/quillmark-pictures-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  std::filesystem::path tree = pattern;
  std::filesystem::create_directories(tree / "examples");
  std::filesystem::create_directories(tree / "docs");
  std::string command = std::string(QUILLMARK_BINARY_DIR) + "/examples/make_pictures " + tree.string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  size_t written = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) {
    if (entry.is_regular_file()) ++written;
  }
  EXPECT_EQ(written, AllPictures().size());
  for (const PictureFile& file : AllPictures()) {
    std::string path = file.folder + "/" + file.name;
    std::ifstream in(tree / path, std::ios::binary);
    std::ostringstream made;
    made << in.rdbuf();
    EXPECT_TRUE(made.str() == ReadSourceFile(path))
        << path << " differs from what make_pictures writes: run `cmake --build build --target pictures`";
  }
  std::filesystem::remove_all(tree);
}

// What each file must be, written down apart from the generator.
struct Expected {
  const char* path;
  std::uint32_t header_size;  // 40 Windows, 12 OS/2
  int width, height, bits;
  std::uint32_t compression;  // 0 none, 1 RLE8, 2 RLE4
  std::uint32_t palette_entries;
};

const Expected kExpected[] = {
    {"examples/arrow.bmp", 40, 16, 16, 1, 0, 2},
    {"examples/back.bmp", 12, 24, 24, 4, 0, 16},
    {"examples/help.bmp", 40, 32, 32, 8, 0, 256},
    {"examples/home.bmp", 40, 32, 32, 8, 1, 16},
    {"examples/logo.bmp", 40, 64, 32, 24, 0, 0},
    {"examples/margin.bmp", 40, 32, 32, 4, 2, 16},
    {"docs/logo.bmp", 40, 64, 32, 24, 0, 0},
    {"docs/shell.bmp", 40, 247, 29, 4, 0, 16},
};

TEST(PicturesTest, HeadersHoldSizesBitCountsAndPalettes) {
  for (const Expected& e : kExpected) {
    SCOPED_TRACE(e.path);
    std::string b = ReadSourceFile(e.path);
    ASSERT_GT(b.size(), 26u);
    EXPECT_EQ(b.substr(0, 2), "BM");
    Header h = ReadHeader(b);
    EXPECT_EQ(h.file_size, b.size());
    EXPECT_EQ(U32(b, 6), 0u) << "reserved fields";
    EXPECT_EQ(h.header_size, e.header_size);
    EXPECT_EQ(h.width, e.width);
    EXPECT_EQ(h.height, e.height);
    EXPECT_EQ(h.planes, 1);
    EXPECT_EQ(h.bits, e.bits);
    EXPECT_EQ(h.compression, e.compression);
    std::uint32_t entry_size = e.header_size == 12 ? 3 : 4;
    EXPECT_EQ(h.bits_offset, 14 + e.header_size + e.palette_entries * entry_size);
    if (e.header_size == 40) {
      bool full = e.bits == 24 || e.palette_entries == (1u << e.bits);
      EXPECT_EQ(h.colours_used, full ? 0 : e.palette_entries);
      EXPECT_EQ(h.image_size, b.size() - h.bits_offset);
      if (e.compression == 0) {
        EXPECT_EQ(h.image_size, (static_cast<std::uint32_t>(e.width) * e.bits + 31) / 32 * 4 * e.height);
      }
    }
  }
}

TEST(PicturesTest, PixelsDecodeToTheDrawing) {
  for (const PictureFile& file : AllPictures()) {
    SCOPED_TRACE(file.folder + "/" + file.name);
    std::string b = EncodeBmp(file.picture, file.header, file.packing);
    Header h = ReadHeader(b);
    std::vector<std::uint32_t> pixels = DecodePixels(b, h);
    EXPECT_TRUE(pixels == file.picture.pixels);
    if (file.picture.bits < 24) {
      for (std::uint32_t index : file.picture.pixels) ASSERT_LT(index, file.picture.palette.size());
    }
  }
}

TEST(PicturesTest, RunLengthCodes) {
  struct Case {
    std::vector<std::uint8_t> row;
    bool rle4;
    std::string codes;
  };
  const std::vector<Case> cases = {
      {{5, 5, 5, 5}, false, std::string("\x04\x05", 2)},
      {{1, 2}, false, std::string("\x01\x01\x01\x02", 4)},                 // too short for absolute
      {{1, 2, 3}, false, std::string("\x00\x03\x01\x02\x03\x00", 6)},      // padded to a word
      {{1, 2, 3, 4}, false, std::string("\x00\x04\x01\x02\x03\x04", 6)},
      {{1, 2, 3, 3, 3}, false, std::string("\x01\x01\x01\x02\x03\x03", 6)},
      {std::vector<std::uint8_t>(300, 7), false, std::string("\xff\x07\x2d\x07", 4)},
      {{9, 9, 9}, true, std::string("\x03\x99", 2)},
      {{1, 2, 3}, true, std::string("\x00\x03\x12\x30", 4)},
      {{1, 2, 3, 4, 5}, true, std::string("\x00\x05\x12\x34\x50\x00", 6)},  // 3 bytes, padded
  };
  for (const Case& c : cases) {
    std::string codes = c.rle4 ? EncodeRle4Row(c.row) : EncodeRle8Row(c.row);
    EXPECT_TRUE(codes == c.codes) << "row of " << c.row.size() << (c.rle4 ? " (RLE4)" : " (RLE8)");
  }
}

// The words of a line, split at spaces, semicolons and double quotes.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::string word;
  for (char c : line + " ") {
    if (c == ' ' || c == ';' || c == '"' || c == '\t') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  return words;
}

// Every picture that a command of a metascript in examples/ or docs/ names
// stands beside it (pictures named in the text are only words).
TEST(PicturesTest, EveryNamedPictureExists) {
  const std::vector<std::string> picture_commands = {".BITMAP", ".LBITMAP", ".RBITMAP", ".BMLINK",
                                                     ".POP", ".MACROLINK", ".HPJBITMAP"};
  int named = 0;
  for (const char* source : {"examples/guide.src", "examples/reference.src", "docs/quilmk31.src",
                             "docs/qmcmds.src", "docs/qmtools.src", "docs/qlkshell.src"}) {
    std::string folder = std::string(source).substr(0, std::string(source).find('/'));
    std::istringstream lines(ReadSourceFile(source));
    ASSERT_TRUE(lines.str().size() > 0) << source;
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> words = Words(line);
      if (words.empty()) continue;
      std::string command = words[0];
      for (char& c : command) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (std::find(picture_commands.begin(), picture_commands.end(), command) == picture_commands.end()) {
        continue;
      }
      for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word.size() < 5 || word.compare(word.size() - 4, 4, ".bmp") != 0) continue;
        ++named;
        EXPECT_FALSE(ReadSourceFile(folder + "/" + word).empty())
            << source << " names " << word << ", which is not in " << folder;
      }
    }
  }
  EXPECT_GE(named, 8);  // the example's six and the help files' own
}

}  // namespace
