// The icon "qlk25k": 32 x 32 pixels in at most 16 colours.
#include "resources/icons.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "resources/icon_png.h"

namespace {

TEST(IconsTest, TheIconIsFoundWithoutRegardToCase) {
  ASSERT_NE(FindIcon("qlk25k"), nullptr);
  EXPECT_EQ(FindIcon("QLK25K"), FindIcon("qlk25k"));
  EXPECT_EQ(FindIcon("other"), nullptr);
}

TEST(IconsTest, EveryRowHas32PalettePixelsOrTransparentOnes) {
  const IconImage& icon = *FindIcon("qlk25k");
  EXPECT_EQ(icon.width, 32);
  EXPECT_EQ(icon.height, 32);
  std::set<char> used;
  for (std::string_view row : icon.rows) {
    ASSERT_EQ(row.size(), 32u);
    for (char c : row) {
      ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '.') << c;
      used.insert(c);
    }
  }
  EXPECT_GE(used.size(), 4u);  // a picture, not a blank
}

TEST(IconsTest, RgbaPixelsFollowThePalette) {
  const IconImage& icon = *FindIcon("qlk25k");
  std::vector<std::uint8_t> pixels = IconRgba(icon);
  ASSERT_EQ(pixels.size(), 32u * 32u * 4u);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      const std::uint8_t* p = &pixels[static_cast<size_t>((y * 32 + x) * 4)];
      char c = icon.rows[y][x];
      if (c == '.') {
        ASSERT_EQ(p[3], 0);
        continue;
      }
      std::uint32_t rgb = icon.palette[static_cast<size_t>(c <= '9' ? c - '0' : c - 'A' + 10)];
      ASSERT_EQ(p[0], (rgb >> 16) & 0xFF);
      ASSERT_EQ(p[1], (rgb >> 8) & 0xFF);
      ASSERT_EQ(p[2], rgb & 0xFF);
      ASSERT_EQ(p[3], 255);
    }
  }
}

// Also leaves the picture in the build tree as qlk25k.png, to look at.
TEST(IconsTest, ThePngHoldsThePicture) {
  std::vector<std::uint8_t> png = IconPng(*FindIcon("qlk25k"));
  ASSERT_GT(png.size(), 32u * 32u * 4u);
  EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(png[16 + 3], 32);  // width
  EXPECT_EQ(png[20 + 3], 32);  // height
  EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
  std::ofstream out(std::string(QUILLMARK_BINARY_DIR) + "/qlk25k.png", std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  EXPECT_TRUE(out.good());
}

// The pixels of a PNG that IconPng wrote: one IDAT of stored deflate
// blocks, rows without filter.
std::vector<std::uint8_t> PngPixels(const std::vector<std::uint8_t>& png, int& width, int& height) {
  auto be32 = [&](size_t at) {
    return static_cast<int>((png[at] << 24) | (png[at + 1] << 16) | (png[at + 2] << 8) | png[at + 3]);
  };
  width = be32(16);
  height = be32(20);
  size_t at = 8;
  std::vector<std::uint8_t> zlib;
  while (at + 8 <= png.size()) {
    size_t length = static_cast<size_t>(be32(at));
    if (std::string(png.begin() + static_cast<long>(at) + 4, png.begin() + static_cast<long>(at) + 8) == "IDAT") {
      zlib.assign(png.begin() + static_cast<long>(at) + 8, png.begin() + static_cast<long>(at + 8 + length));
    }
    at += 12 + length;
  }
  std::vector<std::uint8_t> raw;
  for (size_t block = 2; block + 5 <= zlib.size();) {
    bool last = zlib[block] & 1;
    size_t size = zlib[block + 1] | (zlib[block + 2] << 8);
    raw.insert(raw.end(), zlib.begin() + static_cast<long>(block + 5),
               zlib.begin() + static_cast<long>(block + 5 + size));
    block += 5 + size;
    if (last) break;
  }
  std::vector<std::uint8_t> pixels;
  size_t row = static_cast<size_t>(width) * 4 + 1;
  for (size_t y = 0; y < static_cast<size_t>(height); ++y) {
    EXPECT_EQ(raw[y * row], 0) << "filter of row " << y;
    pixels.insert(pixels.end(), raw.begin() + static_cast<long>(y * row + 1),
                  raw.begin() + static_cast<long>((y + 1) * row));
  }
  return pixels;
}

TEST(IconsTest, LargerSizesScaleThePictureByWholeFactorsCentred) {
  const IconImage& icon = *FindIcon("qlk25k");
  std::vector<std::uint8_t> source = IconRgba(icon);
  struct Size {
    int size, factor, margin;
  };
  for (Size s : {Size{48, 1, 8}, Size{64, 2, 0}, Size{128, 4, 0}, Size{256, 8, 0}}) {
    SCOPED_TRACE(s.size);
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels = PngPixels(IconPng(icon, s.size), width, height);
    ASSERT_EQ(width, s.size);
    ASSERT_EQ(height, s.size);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(s.size * s.size * 4));
    int wrong = 0;
    for (int y = 0; y < s.size; ++y) {
      for (int x = 0; x < s.size; ++x) {
        int from_x = (x - s.margin) / s.factor, from_y = (y - s.margin) / s.factor;
        bool inside = x >= s.margin && y >= s.margin && from_x < 32 && from_y < 32;
        for (int channel = 0; channel < 4; ++channel) {
          std::uint8_t expected = inside ? source[(from_y * 32 + from_x) * 4 + channel] : 0;
          wrong += pixels[(y * s.size + x) * 4 + channel] != expected;
        }
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace
