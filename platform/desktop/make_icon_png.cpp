// Writes the program's icon "qlk25k" as a PNG file, for the desktop's icon
// theme: make_icon_png OUTPUT.png
#include <cstdint>
#include <cstdio>
#include <vector>

#include "resources/icon_png.h"
#include "resources/icons.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_icon_png OUTPUT.png\n");
    return 2;
  }
  const IconImage* icon = FindIcon("qlk25k");
  std::FILE* out = icon != nullptr ? std::fopen(argv[1], "wb") : nullptr;
  if (out == nullptr) {
    std::fprintf(stderr, "make_icon_png: cannot write %s\n", argv[1]);
    return 1;
  }
  std::vector<std::uint8_t> png = IconPng(*icon);
  bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  written = std::fclose(out) == 0 && written;
  if (!written) std::fprintf(stderr, "make_icon_png: cannot write %s\n", argv[1]);
  return written ? 0 : 1;
}
