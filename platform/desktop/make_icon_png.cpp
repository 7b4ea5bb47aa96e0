// Writes the program's icon "qlk25k" as a PNG file, for the desktop's icon
// theme: make_icon_png OUTPUT.png [SIZE]. Without SIZE the picture keeps
// its own 32 x 32 pixels; with it, it is scaled by whole factors onto a
// square of SIZE pixels.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "resources/icon_png.h"
#include "resources/icons.h"

int main(int argc, char** argv) {
  int size = argc == 3 ? std::atoi(argv[2]) : 0;
  if (argc < 2 || argc > 3 || (argc == 3 && (size < 1 || size > 1024))) {
    std::fprintf(stderr, "usage: make_icon_png OUTPUT.png [SIZE]\n");
    return 2;
  }
  const IconImage* icon = FindIcon("qlk25k");
  std::FILE* out = icon != nullptr ? std::fopen(argv[1], "wb") : nullptr;
  if (out == nullptr) {
    std::fprintf(stderr, "make_icon_png: cannot write %s\n", argv[1]);
    return 1;
  }
  std::vector<std::uint8_t> png = size > 0 ? IconPng(*icon, size) : IconPng(*icon);
  bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
  written = std::fclose(out) == 0 && written;
  if (!written) std::fprintf(stderr, "make_icon_png: cannot write %s\n", argv[1]);
  return written ? 0 : 1;
}
