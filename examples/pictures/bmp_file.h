// Writes a picture as a .BMP file: the Windows header (BITMAPINFOHEADER) or
// the OS/2 one (BITMAPCOREHEADER), 1, 4, 8 or 24 bits a pixel, rows
// uncompressed or run-length encoded (RLE8, RLE4).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
  std::uint8_t red = 0, green = 0, blue = 0;
};

// Pixels from the top row down, left to right: palette indexes, or for 24
// bits a pixel the colour 0xRRGGBB.
struct Picture {
  int width = 0;
  int height = 0;
  int bits = 0;               // 1, 4, 8 or 24
  std::vector<Rgb> palette;   // 2^bits entries or fewer; empty for 24 bits
  std::vector<std::uint32_t> pixels;
};

enum class BmpHeader { Windows, Os2 };
enum class BmpPacking { None, Rle8, Rle4 };

// The whole file. RLE8 needs 8 bits a pixel and RLE4 needs 4, both with the
// Windows header. With the Windows header a palette shorter than 2^bits is
// stored as it is and counted in biClrUsed; the OS/2 header always carries
// 2^bits entries, so a short palette is filled up with black.
std::string EncodeBmp(const Picture& picture, BmpHeader header, BmpPacking packing);

// One row's palette indexes as run-length codes (without the end-of-line
// code); used by EncodeBmp and kept apart so that the codes can be tested.
std::string EncodeRle8Row(const std::vector<std::uint8_t>& row);
std::string EncodeRle4Row(const std::vector<std::uint8_t>& row);
