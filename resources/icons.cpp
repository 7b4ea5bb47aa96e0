#include "resources/icons.h"

#include "resources/resource_names.h"

namespace {

// "qlk25k": a page of text with a quill pen across it, in the sixteen
// colours of the classic display palette.
constexpr IconImage kQuill{
    "qlk25k",
    32,
    32,
    {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
     0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF},
    {
        "................................",
        "................................",
        "............................4...",
        "...00000000000000..........44...",
        "...0FFFFFFFFFFFF00........44....",
        "...0FFFFFFFFFFFF070.....6646....",
        "...0FFFFFFFFFFFF0770...664E6....",
        "...0FFFFFFFFFFFF07770.6644E6....",
        "...0FFFFFFFFFFFF077776644E6.....",
        "...0FF4444444FFF000006E4EE6.....",
        "...0FFFFFFFFFFFFFFFF6E4EE66.....",
        "...0FFFFFFFFFFFFFFF6E4EEE6......",
        "...0FF8888888888886644EE6.......",
        "...0FFFFFFFFFFFFFF6E4EEE6.......",
        "...0FFFFFFFFFFFFF6E4EEE6........",
        "...0FF8888888888864EEE6.........",
        "...0FFFFFFFFFFFF644E660.........",
        "...0FFFFFFFFFFFF64E66F0.........",
        "...0FF88888888884668FF0.........",
        "...0FFFFFFFFFFF4FFFFFF0.........",
        "...0FFFFFFFFFF44FFFFFF0.........",
        "...0FF888888844888FFFF0.........",
        "...0FFFFFFFFF4FFFFFFFF0.........",
        "...0FFFFFFFF4FFFFFFFFF0.........",
        "...0FF8888804FFFFFFFFF0.........",
        "...0FFFFFF00FFFFFFFFFF0.........",
        "...0FFFFFF0FFFFFFFFFFF0.........",
        "...0FFFFFFFFFFFFFFFFFF0.........",
        "...0FFFFF04FFFFFFFFFFF0.........",
        "...00000000000000000000.........",
        "................................",
        "................................",
    },
};

int PaletteIndex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // transparent
}

}  // namespace

const IconImage* FindIcon(std::string_view name) {
  return SameResourceName(name, kQuill.name) ? &kQuill : nullptr;
}

std::vector<std::uint8_t> IconRgba(const IconImage& icon) {
  std::vector<std::uint8_t> pixels;
  pixels.reserve(static_cast<size_t>(icon.width) * icon.height * 4);
  for (int y = 0; y < icon.height; ++y) {
    for (int x = 0; x < icon.width; ++x) {
      int index = PaletteIndex(icon.rows[y][x]);
      std::uint32_t rgb = index < 0 ? 0 : icon.palette[index];
      pixels.push_back(static_cast<std::uint8_t>(rgb >> 16));
      pixels.push_back(static_cast<std::uint8_t>(rgb >> 8));
      pixels.push_back(static_cast<std::uint8_t>(rgb));
      pixels.push_back(index < 0 ? 0 : 255);
    }
  }
  return pixels;
}
