// Reads a .BMP file into the device-independent bitmap a help file stores:
// 1, 4, 8 or 24 bits a pixel, with the Windows header (BITMAPINFOHEADER and
// its longer successors, of which the first 40 bytes are read) or the OS/2
// one (BITMAPCOREHEADER); rows uncompressed or run-length encoded (RLE8,
// RLE4), which are decoded, since the help file keeps plain rows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct BmpColour {
  std::uint8_t blue = 0, green = 0, red = 0;
  bool operator==(const BmpColour&) const = default;
};

struct BmpImage {
  int width = 0;
  int height = 0;                  // rows, stored bottom-up
  int bit_count = 0;               // 1, 4, 8 or 24
  std::uint32_t x_pels_per_metre = 0, y_pels_per_metre = 0;  // 0: not given
  std::uint32_t colours_important = 0;
  std::vector<BmpColour> palette;  // the colours the file gives (none for 24 bits)
  std::string pixels;              // bottom-up rows, each padded to 4 bytes

  std::size_t RowBytes() const { return RowBytesFor(width, bit_count); }
  static std::size_t RowBytesFor(int width, int bit_count) {
    return (static_cast<std::size_t>(width) * bit_count + 31) / 32 * 4;
  }
  // The palette index (or 0xRRGGBB for 24 bits) of the pixel `x` of row `y`
  // counted from the top.
  std::uint32_t Pixel(int x, int y) const;
};

struct BmpResult {
  BmpImage image;
  std::string error;  // empty when the file was read; else what is wrong
  bool ok() const { return error.empty(); }
};

// Pictures larger than this once decoded are refused: a few bytes of RLE can
// stand for a huge empty picture, and no help viewer shows one.
constexpr std::size_t kMaxBmpPixelBytes = 16u << 20;

BmpResult ReadBmp(std::string_view bytes);
