// libFuzzer target: the .BMP reader on arbitrary files, and the picture the
// help file stores from what it read.
//
// A file it reads gives whole rows for every line of the picture and a
// palette no larger than its depth allows; the stored picture unpacks to
// those very rows. Anything else is refused with a reason, never a crash.
#include <cstdint>
#include <string>
#include <string_view>

#include "help_compiler/bmp_reader.h"
#include "help_compiler/lz77.h"
#include "help_compiler/picture_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  BmpResult read = ReadBmp(bytes);
  if (!read.ok()) return 0;
  const BmpImage& image = read.image;
  Check(image.width > 0 && image.height > 0, "a picture read has pixels");
  Check(image.pixels.size() == image.RowBytes() * static_cast<std::size_t>(image.height),
        "every row is there");
  Check(image.bit_count == 24 ? image.palette.empty() : image.palette.size() <= (1u << image.bit_count),
        "the palette fits the depth");
  image.Pixel(image.width - 1, 0);
  image.Pixel(0, image.height - 1);

  // Packing a large picture takes long under the sanitizers; reading it
  // is what is fuzzed there.
  if (image.pixels.size() > (1u << 20)) return 0;
  std::string file = PictureFileBytes(image);
  Check(file.size() > 10 && file.compare(0, 2, "lP") == 0, "a stored picture starts with its magic");
  // Past type and packing: ten compressed numbers (culong but the planes
  // and depth, cushort), then the pixels' offset from the picture's start.
  std::size_t at = 10;
  for (int field = 0; field < 10; ++field) {
    bool cushort = field == 2 || field == 3;
    bool long_form = static_cast<std::uint8_t>(file[at]) & 1;
    at += cushort ? (long_form ? 2 : 1) : (long_form ? 4 : 2);
  }
  std::size_t offset = static_cast<std::uint8_t>(file[at]) | static_cast<std::uint8_t>(file[at + 1]) << 8 |
                       static_cast<std::size_t>(static_cast<std::uint8_t>(file[at + 2])) << 16;
  Check(8 + offset <= file.size(), "the pixels' offset lies in the file");
  std::string_view stored = std::string_view(file).substr(8 + offset);
  if (file[9] == 2) {
    Lz77Decoded unpacked = Lz77Decode(stored);
    Check(unpacked.ok() && unpacked.data == image.pixels, "packed pixels unpack to the rows");
    Check(stored.size() < image.pixels.size(), "pixels are packed only when that is smaller");
  } else {
    Check(file[9] == 0 && stored == image.pixels, "unpacked pixels are stored as they are");
  }
  return 0;
}
