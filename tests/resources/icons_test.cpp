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

}  // namespace
