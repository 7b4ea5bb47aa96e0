// The program's icons, kept as data: 16-colour pictures of 32 x 32 pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

struct IconImage {
  std::string_view name;  // the resource name, found without regard to case
  int width;
  int height;
  // 0xRRGGBB for each of the 16 colours.
  std::array<std::uint32_t, 16> palette;
  // One string per row, top row first, one character per pixel: a hex digit
  // is a palette index, '.' a transparent pixel.
  std::array<std::string_view, 32> rows;
};

// The icon of that name, matched without regard to case, or nullptr.
const IconImage* FindIcon(std::string_view name);

// The picture as RGBA bytes, 4 per pixel, row by row from the top;
// transparent pixels have alpha 0, all others 255.
std::vector<std::uint8_t> IconRgba(const IconImage& icon);
