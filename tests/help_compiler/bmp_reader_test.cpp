// The .BMP reader against pictures written by the project's own picture
// writer (examples/pictures), in every header, depth and packing, and the
// real pictures of examples/ and docs/ against the drawings they came from.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "examples/pictures/bmp_file.h"
#include "examples/pictures/drawings.h"
#include "help_compiler/bmp_reader.h"

namespace {

void ExpectSamePicture(const Picture& drawn, const BmpResult& read, const std::string& what) {
  ASSERT_TRUE(read.ok()) << what << ": " << read.error;
  const BmpImage& image = read.image;
  ASSERT_EQ(image.width, drawn.width) << what;
  ASSERT_EQ(image.height, drawn.height) << what;
  EXPECT_EQ(image.bit_count, drawn.bits) << what;
  ASSERT_GE(image.palette.size(), drawn.palette.size()) << what;
  for (std::size_t i = 0; i < drawn.palette.size(); ++i) {
    const Rgb& c = drawn.palette[i];
    EXPECT_EQ(image.palette[i], (BmpColour{c.blue, c.green, c.red})) << what << ", colour " << i;
  }
  EXPECT_EQ(image.pixels.size(), image.RowBytes() * static_cast<std::size_t>(image.height)) << what;
  int wrong = 0;
  for (int y = 0; y < drawn.height; ++y)
    for (int x = 0; x < drawn.width; ++x)
      wrong += image.Pixel(x, y) != drawn.pixels[static_cast<std::size_t>(y * drawn.width + x)];
  EXPECT_EQ(wrong, 0) << what << ": pixels that differ";
}

// A picture of odd width (rows padded, an RLE4 row ending mid-byte) with
// runs and single pixels, so that both kinds of run-length codes occur.
Picture Pattern(int bits) {
  Picture p;
  p.width = 13;
  p.height = 5;
  p.bits = bits;
  int colours = bits == 24 ? 0 : 1 << bits;
  for (int i = 0; i < colours && i < 256; ++i)
    p.palette.push_back({static_cast<std::uint8_t>(i * 37), static_cast<std::uint8_t>(255 - i), static_cast<std::uint8_t>(i * 5)});
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      std::uint32_t v = x < 6 ? static_cast<std::uint32_t>(y) : static_cast<std::uint32_t>(x * 7 + y * 3);
      p.pixels.push_back(bits == 24 ? v * 0x010203u & 0xFFFFFF : v % static_cast<std::uint32_t>(colours));
    }
  return p;
}

TEST(BmpReaderTest, ReadsEveryHeaderDepthAndPacking) {
  struct Variant {
    int bits;
    BmpHeader header;
    BmpPacking packing;
  };
  const Variant variants[] = {
      {1, BmpHeader::Windows, BmpPacking::None}, {4, BmpHeader::Windows, BmpPacking::None},
      {8, BmpHeader::Windows, BmpPacking::None}, {24, BmpHeader::Windows, BmpPacking::None},
      {1, BmpHeader::Os2, BmpPacking::None},     {4, BmpHeader::Os2, BmpPacking::None},
      {8, BmpHeader::Os2, BmpPacking::None},     {24, BmpHeader::Os2, BmpPacking::None},
      {8, BmpHeader::Windows, BmpPacking::Rle8}, {4, BmpHeader::Windows, BmpPacking::Rle4},
  };
  for (const Variant& v : variants) {
    Picture drawn = Pattern(v.bits);
    std::string what = std::to_string(v.bits) + " bits, " + (v.header == BmpHeader::Os2 ? "OS/2" : "Windows") +
                       ", packing " + std::to_string(static_cast<int>(v.packing));
    ExpectSamePicture(drawn, ReadBmp(EncodeBmp(drawn, v.header, v.packing)), what);
  }
}

TEST(BmpReaderTest, ReadsTheProjectsPicturesAsTheyWereDrawn) {
  for (const PictureFile& file : AllPictures()) {
    std::string path = std::string(QUILLMARK_SOURCE_DIR) + "/" + file.folder + "/" + file.name;
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ExpectSamePicture(file.picture, ReadBmp(bytes), path);
  }
}

// A top-down picture (negative height) is stored bottom-up like the others.
TEST(BmpReaderTest, ATopDownPictureIsTurnedTheUsualWayUp) {
  Picture drawn = Pattern(8);
  std::string bytes = EncodeBmp(drawn, BmpHeader::Windows, BmpPacking::None);
  std::int32_t height = -drawn.height;
  for (int i = 0; i < 4; ++i) bytes[22 + i] = static_cast<char>(static_cast<std::uint32_t>(height) >> (8 * i));
  std::size_t row = BmpImage::RowBytesFor(drawn.width, 8);
  std::size_t start = bytes.size() - row * drawn.height;
  std::string rows = bytes.substr(start);
  for (int y = 0; y < drawn.height; ++y)  // the rows in the other order
    bytes.replace(start + y * row, row, rows.substr((drawn.height - 1 - y) * row, row));
  ExpectSamePicture(drawn, ReadBmp(bytes), "top-down");
}

std::string Le32(std::uint32_t v) {
  std::string out;
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
  return out;
}

// A Windows-header file of `bits` and `compression` whose pixel data is `data`.
std::string Bmp(int width, int height, int bits, int compression, const std::string& data, int colours = 0) {
  std::string palette(static_cast<std::size_t>(colours) * 4, '\x11');
  std::string info = Le32(40) + Le32(static_cast<std::uint32_t>(width)) + Le32(static_cast<std::uint32_t>(height)) +
                     std::string("\1\0", 2) + std::string(1, static_cast<char>(bits)) + std::string(1, '\0') +
                     Le32(static_cast<std::uint32_t>(compression)) + Le32(0) + Le32(0) + Le32(0) +
                     Le32(static_cast<std::uint32_t>(colours)) + Le32(0);
  std::uint32_t offset = static_cast<std::uint32_t>(14 + info.size() + palette.size());
  return "BM" + Le32(offset + static_cast<std::uint32_t>(data.size())) + Le32(0) + Le32(offset) + info + palette + data;
}

TEST(BmpReaderTest, RunLengthEscapesMoveAndEndRowsAndPictures) {
  // 4 x 3, RLE8: row 0 "3 x 5, 1 x 6"; end of row; a move by (1, 1) to row 2;
  // two literal pixels (padded to a word); end of picture.
  std::string codes("\3\5\1\6\0\0\0\2\1\1\0\3\7\10\11\0\0\1", 18);
  BmpResult read = ReadBmp(Bmp(4, 3, 8, 1, codes, 16));
  ASSERT_TRUE(read.ok()) << read.error;
  // Rows counted from the top: row 2 from the bottom is the top one.
  std::vector<std::uint32_t> top, middle, bottom;
  for (int x = 0; x < 4; ++x) {
    top.push_back(read.image.Pixel(x, 0));
    middle.push_back(read.image.Pixel(x, 1));
    bottom.push_back(read.image.Pixel(x, 2));
  }
  EXPECT_EQ(bottom, (std::vector<std::uint32_t>{5, 5, 5, 6}));
  EXPECT_EQ(middle, (std::vector<std::uint32_t>{0, 0, 0, 0}));
  EXPECT_EQ(top, (std::vector<std::uint32_t>{0, 7, 8, 9}));
}

// RLE4: a run alternates the two pixels of its byte, high one first; three
// literal pixels take two bytes, padded to a word. 7 x 1: 5 A 5 A 1 2 3.
TEST(BmpReaderTest, Rle4RunsAlternateTheirTwoPixels) {
  std::string codes("\4\x5A\0\3\x12\x30\0\0\0\1", 10);
  BmpResult read = ReadBmp(Bmp(7, 1, 4, 2, codes, 16));
  ASSERT_TRUE(read.ok()) << read.error;
  std::vector<std::uint32_t> row;
  for (int x = 0; x < 7; ++x) row.push_back(read.image.Pixel(x, 0));
  EXPECT_EQ(row, (std::vector<std::uint32_t>{5, 10, 5, 10, 1, 2, 3}));
}

TEST(BmpReaderTest, RefusesWhatItCannotRead) {
  std::string plain = Bmp(2, 2, 8, 0, std::string(8, '\0'), 2);
  struct Case {
    const char* what;
    std::string bytes;
    std::string error;
  };
  const Case cases[] = {
      {"not a .BMP", "GIF89a" + std::string(40, '\0'), "not a .BMP file"},
      {"header cut short", plain.substr(0, 30), "the .BMP header is cut short"},
      {"unknown header", "BM" + Le32(0) + Le32(0) + Le32(0) + Le32(20) + std::string(20, '\0'),
       "an unknown .BMP header of 20 bytes"},
      {"16 bits", Bmp(2, 2, 16, 0, std::string(8, '\0')), "16 bits a pixel (1, 4, 8 or 24 are read)"},
      {"bit fields", Bmp(2, 2, 8, 3, std::string(8, '\0')), "compression 3 with 8 bits a pixel"},
      {"RLE4 at 8 bits", Bmp(2, 2, 8, 2, std::string(8, '\0')), "compression 2 with 8 bits a pixel"},
      {"empty", Bmp(0, 2, 8, 0, ""), "an empty picture"},
      {"too many colours", Bmp(2, 2, 1, 0, std::string(8, '\0'), 3), "3 colours for 1 bits a pixel"},
      {"palette cut short", plain.substr(0, 14 + 40 + 5), "the palette is cut short"},
      {"pixels cut short", plain.substr(0, plain.size() - 1), "the pixels are cut short"},
      {"too large", Bmp(40000, 40000, 24, 0, ""), "a picture of 40000 by 40000 pixels is too large"},
      {"run past the top", Bmp(2, 1, 8, 1, std::string("\0\0\2\1\0\1", 6), 2),
       "run-length pixels fall outside the picture"},
      {"literal run cut short", Bmp(4, 1, 8, 1, std::string("\0\4\1\2", 4), 2),
       "literal run-length pixels are cut short"},
      {"move cut short", Bmp(4, 1, 8, 1, std::string("\0\2\1", 3), 2), "a run-length move is cut short"},
  };
  for (const Case& c : cases) {
    BmpResult read = ReadBmp(c.bytes);
    EXPECT_EQ(read.error, c.error) << c.what;
  }
}

}  // namespace
