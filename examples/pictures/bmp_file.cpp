#include "examples/pictures/bmp_file.h"

#include <stdexcept>

namespace {

void Put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

void Set32(std::string& out, size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::vector<std::uint8_t> RowIndexes(const Picture& picture, int y) {
  std::vector<std::uint8_t> row(picture.width);
  for (int x = 0; x < picture.width; ++x) {
    row[x] = static_cast<std::uint8_t>(picture.pixels[static_cast<size_t>(y) * picture.width + x]);
  }
  return row;
}

// One row as stored uncompressed: packed to the bit count, padded to 4 bytes.
std::string PlainRow(const Picture& picture, int y) {
  std::string out;
  if (picture.bits == 24) {
    for (int x = 0; x < picture.width; ++x) {
      std::uint32_t colour = picture.pixels[static_cast<size_t>(y) * picture.width + x];
      out += static_cast<char>(colour & 0xFF);          // blue
      out += static_cast<char>((colour >> 8) & 0xFF);   // green
      out += static_cast<char>((colour >> 16) & 0xFF);  // red
    }
  } else {
    std::vector<std::uint8_t> row = RowIndexes(picture, y);
    int per_byte = 8 / picture.bits;
    for (size_t x = 0; x < row.size(); x += per_byte) {
      unsigned byte = 0;
      for (int i = 0; i < per_byte; ++i) {
        unsigned index = x + i < row.size() ? row[x + i] : 0;
        byte |= index << (8 - picture.bits * (i + 1));
      }
      out += static_cast<char>(byte);
    }
  }
  while (out.size() % 4 != 0) out += '\0';
  return out;
}

// The length of the run of equal indexes that starts at `at`, at most `limit`.
size_t RunLength(const std::vector<std::uint8_t>& row, size_t at, size_t limit) {
  size_t length = 1;
  while (at + length < row.size() && length < limit && row[at + length] == row[at]) ++length;
  return length;
}

// Splits a row into runs (encoded mode) and stretches of differing indexes
// (absolute mode): a run of three or more equal indexes is always encoded,
// and absolute mode needs at least three indexes.
template <typename EmitRun, typename EmitLiteral>
void SplitRow(const std::vector<std::uint8_t>& row, EmitRun emit_run, EmitLiteral emit_literal) {
  size_t x = 0;
  while (x < row.size()) {
    size_t run = RunLength(row, x, 255);
    if (run >= 3) {
      emit_run(row[x], run);
      x += run;
      continue;
    }
    size_t end = x;
    while (end < row.size() && end - x < 255 && RunLength(row, end, 3) < 3) ++end;
    if (end - x >= 3) {
      emit_literal(x, end - x);
    } else {
      for (size_t i = x; i < end; ++i) emit_run(row[i], 1);
    }
    x = end;
  }
}

}  // namespace

std::string EncodeRle8Row(const std::vector<std::uint8_t>& row) {
  std::string out;
  SplitRow(
      row,
      [&](std::uint8_t index, size_t count) {
        out += static_cast<char>(count);
        out += static_cast<char>(index);
      },
      [&](size_t from, size_t count) {
        out += '\0';
        out += static_cast<char>(count);
        for (size_t i = 0; i < count; ++i) out += static_cast<char>(row[from + i]);
        if (count % 2 != 0) out += '\0';  // absolute runs end on a word boundary
      });
  return out;
}

std::string EncodeRle4Row(const std::vector<std::uint8_t>& row) {
  std::string out;
  SplitRow(
      row,
      [&](std::uint8_t index, size_t count) {
        out += static_cast<char>(count);
        out += static_cast<char>((index << 4) | index);
      },
      [&](size_t from, size_t count) {
        out += '\0';
        out += static_cast<char>(count);
        for (size_t i = 0; i < count; i += 2) {
          unsigned low = i + 1 < count ? row[from + i + 1] : 0;
          out += static_cast<char>((row[from + i] << 4) | low);
        }
        size_t bytes = (count + 1) / 2;
        if (bytes % 2 != 0) out += '\0';
      });
  return out;
}

std::string EncodeBmp(const Picture& picture, BmpHeader header, BmpPacking packing) {
  if (packing == BmpPacking::Rle8 && picture.bits != 8) throw std::invalid_argument("RLE8 needs 8 bits");
  if (packing == BmpPacking::Rle4 && picture.bits != 4) throw std::invalid_argument("RLE4 needs 4 bits");
  if (packing != BmpPacking::None && header == BmpHeader::Os2) {
    throw std::invalid_argument("the OS/2 header has no compression");
  }

  std::string bits;  // rows from the bottom up
  for (int y = picture.height - 1; y >= 0; --y) {
    switch (packing) {
      case BmpPacking::None: bits += PlainRow(picture, y); break;
      case BmpPacking::Rle8: bits += EncodeRle8Row(RowIndexes(picture, y)); break;
      case BmpPacking::Rle4: bits += EncodeRle4Row(RowIndexes(picture, y)); break;
    }
    if (packing != BmpPacking::None) bits += y > 0 ? std::string("\0\0", 2) : std::string("\0\1", 2);
  }

  size_t palette_entries = picture.bits == 24 ? 0 : size_t{1} << picture.bits;
  if (header == BmpHeader::Windows) palette_entries = picture.palette.size();

  std::string out = "BM";
  Put32(out, 0);  // file size, set below
  Put32(out, 0);  // reserved
  Put32(out, 0);  // offset of the bits, set below
  if (header == BmpHeader::Windows) {
    Put32(out, 40);
    Put32(out, picture.width);
    Put32(out, picture.height);
    Put16(out, 1);
    Put16(out, picture.bits);
    Put32(out, packing == BmpPacking::Rle8 ? 1 : packing == BmpPacking::Rle4 ? 2 : 0);
    Put32(out, bits.size());
    Put32(out, 2835);  // 72 dots an inch
    Put32(out, 2835);
    bool full = picture.bits == 24 || palette_entries == (size_t{1} << picture.bits);
    Put32(out, full ? 0 : palette_entries);
    Put32(out, 0);
  } else {
    Put32(out, 12);
    Put16(out, picture.width);
    Put16(out, picture.height);
    Put16(out, 1);
    Put16(out, picture.bits);
  }
  for (size_t i = 0; i < palette_entries; ++i) {
    Rgb colour = i < picture.palette.size() ? picture.palette[i] : Rgb{};
    out += static_cast<char>(colour.blue);
    out += static_cast<char>(colour.green);
    out += static_cast<char>(colour.red);
    if (header == BmpHeader::Windows) out += '\0';
  }
  Set32(out, 10, out.size());
  out += bits;
  Set32(out, 2, out.size());
  return out;
}
