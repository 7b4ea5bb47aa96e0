#include "help_compiler/bmp_reader.h"

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2;

std::uint32_t U16(std::string_view b, std::size_t at) {
  return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8;
}
std::uint32_t U32(std::string_view b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }

// Run-length codes into bottom-up rows. Both packings share the escapes:
// 0 0 end of row, 0 1 end of picture, 0 2 dx dy a move, 0 n n literal pixels
// padded to a 16-bit boundary; a count n > 0 repeats the next byte's pixel(s).
class RleDecoder {
 public:
  RleDecoder(BmpImage& image, int bits) : image_(image), bits_(bits), row_(image.RowBytes()) {}

  std::string Decode(std::string_view codes) {
    std::size_t at = 0;
    while (true) {
      // Some writers leave out the final end-of-picture code.
      if (at == codes.size()) return {};
      if (at + 2 > codes.size()) return "a run-length code is cut short";
      std::uint8_t count = static_cast<std::uint8_t>(codes[at]);
      std::uint8_t value = static_cast<std::uint8_t>(codes[at + 1]);
      at += 2;
      if (count > 0) {
        for (int i = 0; i < count; ++i) {
          int index = bits_ == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0x0F);
          if (!Put(index)) return Outside();
        }
      } else if (value == 0) {
        x_ = 0;
        ++y_;
      } else if (value == 1) {
        return {};
      } else if (value == 2) {
        if (at + 2 > codes.size()) return "a run-length move is cut short";
        x_ += static_cast<std::uint8_t>(codes[at]);
        y_ += static_cast<std::uint8_t>(codes[at + 1]);
        at += 2;
      } else {
        std::size_t bytes = bits_ == 8 ? value : (value + 1u) / 2;
        if (at + bytes > codes.size()) return "literal run-length pixels are cut short";
        for (int i = 0; i < value; ++i) {
          std::uint8_t byte = static_cast<std::uint8_t>(codes[at + (bits_ == 8 ? i : i / 2)]);
          int index = bits_ == 8 ? byte : (i % 2 == 0 ? byte >> 4 : byte & 0x0F);
          if (!Put(index)) return Outside();
        }
        at += bytes + (bytes % 2);
      }
    }
  }

 private:
  static std::string Outside() { return "run-length pixels fall outside the picture"; }

  // Pixels beyond the row's end (an RLE4 run rounded up to whole bytes) are
  // dropped; rows beyond the picture's top are damage.
  bool Put(int index) {
    if (y_ >= image_.height) return false;
    if (x_ >= image_.width) return true;
    char& byte = image_.pixels[static_cast<std::size_t>(y_) * row_ + static_cast<std::size_t>(x_) * bits_ / 8];
    if (bits_ == 8) {
      byte = static_cast<char>(index);
    } else {
      int shift = x_ % 2 == 0 ? 4 : 0;
      byte = static_cast<char>((static_cast<std::uint8_t>(byte) & ~(0x0F << shift)) | index << shift);
    }
    ++x_;
    return true;
  }

  BmpImage& image_;
  int bits_;
  std::size_t row_;
  int x_ = 0, y_ = 0;
};

}  // namespace

std::uint32_t BmpImage::Pixel(int x, int y) const {
  std::size_t at = static_cast<std::size_t>(height - 1 - y) * RowBytes();
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(pixels[at + i]); };
  switch (bit_count) {
    case 1: return byte(x / 8) >> (7 - x % 8) & 1;
    case 4: return x % 2 == 0 ? byte(x / 2) >> 4 : byte(x / 2) & 0x0F;
    case 8: return byte(x);
    default: {
      std::size_t i = static_cast<std::size_t>(x) * 3;
      return static_cast<std::uint32_t>(byte(i + 2)) << 16 | byte(i + 1) << 8 | byte(i);
    }
  }
}

BmpResult ReadBmp(std::string_view bytes) {
  BmpResult result;
  BmpImage& image = result.image;
  auto fail = [&](std::string why) {
    result.error = std::move(why);
    return result;
  };
  if (bytes.size() < 18 || bytes[0] != 'B' || bytes[1] != 'M') return fail("not a .BMP file");
  std::uint32_t pixel_offset = U32(bytes, 10);
  std::uint32_t header_size = U32(bytes, 14);
  bool os2 = header_size == 12;
  if (!os2 && header_size < 40) return fail("an unknown .BMP header of " + std::to_string(header_size) + " bytes");
  if (14 + static_cast<std::uint64_t>(header_size) > bytes.size()) return fail("the .BMP header is cut short");

  std::int64_t width, height;
  std::uint32_t planes, compression = kRgb, colours_used = 0;
  if (os2) {
    width = U16(bytes, 18);
    height = U16(bytes, 20);
    planes = U16(bytes, 22);
    image.bit_count = static_cast<int>(U16(bytes, 24));
  } else {
    width = static_cast<std::int32_t>(U32(bytes, 18));
    height = static_cast<std::int32_t>(U32(bytes, 22));
    planes = U16(bytes, 26);
    image.bit_count = static_cast<int>(U16(bytes, 28));
    compression = U32(bytes, 30);
    image.x_pels_per_metre = U32(bytes, 38);
    image.y_pels_per_metre = U32(bytes, 42);
    colours_used = U32(bytes, 46);
    image.colours_important = U32(bytes, 50);
  }
  int bits = image.bit_count;
  if (planes != 1) return fail(std::to_string(planes) + " colour planes");
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24)
    return fail(std::to_string(bits) + " bits a pixel (1, 4, 8 or 24 are read)");
  if (compression != kRgb && !(compression == kRle8 && bits == 8) && !(compression == kRle4 && bits == 4))
    return fail("compression " + std::to_string(compression) + " with " + std::to_string(bits) + " bits a pixel");
  bool top_down = height < 0;
  if (top_down) {
    if (compression != kRgb) return fail("run-length codes in a top-down picture");
    height = -height;
  }
  if (width <= 0 || height <= 0) return fail("an empty picture");
  std::uint64_t row = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
  if (row * static_cast<std::uint64_t>(height) > kMaxBmpPixelBytes)
    return fail("a picture of " + std::to_string(width) + " by " + std::to_string(height) + " pixels is too large");
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);

  if (bits <= 8) {
    std::uint32_t full = 1u << bits;
    std::uint32_t count = os2 || colours_used == 0 ? full : colours_used;
    if (count > full) return fail(std::to_string(count) + " colours for " + std::to_string(bits) + " bits a pixel");
    std::size_t entry = os2 ? 3 : 4;
    std::uint64_t at = 14 + static_cast<std::uint64_t>(header_size);
    if (at + count * entry > bytes.size()) return fail("the palette is cut short");
    for (std::uint32_t i = 0; i < count; ++i, at += entry) {
      image.palette.push_back({static_cast<std::uint8_t>(bytes[at]), static_cast<std::uint8_t>(bytes[at + 1]),
                               static_cast<std::uint8_t>(bytes[at + 2])});
    }
  }

  if (pixel_offset >= bytes.size()) return fail("the pixels are missing");
  std::string_view data = bytes.substr(pixel_offset);
  std::size_t size = static_cast<std::size_t>(row * static_cast<std::uint64_t>(height));
  if (compression == kRgb) {
    if (data.size() < size) return fail("the pixels are cut short");
    if (!top_down) {
      image.pixels.assign(data.substr(0, size));
    } else {
      image.pixels.reserve(size);
      for (std::int64_t y = height - 1; y >= 0; --y) image.pixels.append(data.substr(static_cast<std::size_t>(y * row), row));
    }
    return result;
  }
  image.pixels.assign(size, '\0');
  std::string error = RleDecoder(image, bits).Decode(data);
  if (!error.empty()) return fail(error);
  return result;
}
