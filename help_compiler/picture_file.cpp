#include "help_compiler/picture_file.h"

#include "help_compiler/byte_writer.h"
#include "help_compiler/lz77.h"

namespace {

constexpr std::uint32_t kMagic = 0x506C;  // "lP"
constexpr std::uint8_t kDib = 6;
constexpr std::uint8_t kRaw = 0, kLz77 = 2;
constexpr std::uint32_t kScreenDpi = 96;

// The file gives pixels a metre; the help file wants dots an inch.
std::uint32_t Dpi(std::uint32_t pels_per_metre) {
  if (pels_per_metre == 0) return kScreenDpi;
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(pels_per_metre) * 254 + 5000) / 10000);
}

}  // namespace

std::string PictureFileBytes(const BmpImage& image) {
  std::string packed = Lz77Encode(image.pixels);
  bool lz77 = packed.size() < image.pixels.size();
  const std::string& data = lz77 ? packed : image.pixels;

  std::string picture;
  AppendU8(picture, kDib);
  AppendU8(picture, lz77 ? kLz77 : kRaw);
  AppendCULong(picture, Dpi(image.x_pels_per_metre));
  AppendCULong(picture, Dpi(image.y_pels_per_metre));
  AppendCUShort(picture, 1);  // planes
  AppendCUShort(picture, static_cast<std::uint32_t>(image.bit_count));
  AppendCULong(picture, static_cast<std::uint32_t>(image.width));
  AppendCULong(picture, static_cast<std::uint32_t>(image.height));
  AppendCULong(picture, static_cast<std::uint32_t>(image.palette.size()));
  // A viewer takes 1 to mean "the last colour is transparent", which a
  // .BMP's count of important colours never meant.
  AppendCULong(picture, image.colours_important > 1 ? image.colours_important : 0);
  AppendCULong(picture, static_cast<std::uint32_t>(data.size()));
  AppendCULong(picture, 0);  // no hotspots
  std::size_t offsets = picture.size();
  AppendU32(picture, 0);  // pixels' offset, from the picture's first byte
  AppendU32(picture, 0);  // hotspots' offset: none
  for (const BmpColour& colour : image.palette) {
    AppendU8(picture, colour.blue);
    AppendU8(picture, colour.green);
    AppendU8(picture, colour.red);
    AppendU8(picture, 0);
  }
  PatchU32(picture, offsets, static_cast<std::uint32_t>(picture.size()));
  picture += data;

  std::string out;
  AppendU16(out, kMagic);
  AppendU16(out, 1);  // one picture
  AppendU32(out, 8);  // its offset
  return out + picture;
}
