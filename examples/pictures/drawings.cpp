#include "examples/pictures/drawings.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

// The sixteen colours of the standard Windows palette, in its order.
const std::vector<Rgb> kSixteenColours = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0},   {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

enum Colour : std::uint32_t {
  kBlack = 0, kDarkRed, kDarkGreen, kOlive, kNavy, kPurple, kTeal, kSilver,
  kGrey, kRed, kLime, kYellow, kBlue, kMagenta, kCyan, kWhite
};

Picture Blank(int width, int height, int bits, std::vector<Rgb> palette, std::uint32_t fill) {
  Picture picture{width, height, bits, std::move(palette), {}};
  picture.pixels.assign(static_cast<size_t>(width) * height, fill);
  return picture;
}

void Set(Picture& picture, int x, int y, std::uint32_t value) {
  if (x >= 0 && y >= 0 && x < picture.width && y < picture.height) {
    picture.pixels[static_cast<size_t>(y) * picture.width + x] = value;
  }
}

void FillRect(Picture& picture, int x0, int y0, int x1, int y1, std::uint32_t value) {
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) Set(picture, x, y, value);
}

// Rows of characters: '#' is `ink`, any other character leaves the pixel.
void Stamp(Picture& picture, int left, int top, const std::vector<std::string_view>& rows,
           std::uint32_t ink) {
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == '#') Set(picture, left + static_cast<int>(x), top + static_cast<int>(y), ink);
}

// A black arrow pointing right, for a picture in the line of text.
Picture Arrow() {
  Picture picture = Blank(16, 16, 1, {{0, 0, 0}, {255, 255, 255}}, 1);
  Stamp(picture, 0, 0,
        {"................",
         "........#.......",
         "........##......",
         "........###.....",
         "........####....",
         ".############...",
         ".#############..",
         ".##############.",
         ".##############.",
         ".#############..",
         ".############...",
         "........####....",
         "........###.....",
         "........##......",
         "........#.......",
         "................"},
        0);
  return picture;
}

// A round green button with a white arrow pointing left.
Picture Back() {
  Picture picture = Blank(24, 24, 4, kSixteenColours, kWhite);
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 24; ++x) {
      double d = std::hypot(x - 11.5, y - 11.5);
      if (d <= 11.5) Set(picture, x, y, d > 10.3 ? kDarkGreen : kLime);
    }
  }
  for (int x = 5; x <= 18; ++x) {
    for (int y = 0; y < 24; ++y) {
      double dy = std::fabs(y - 11.5);
      bool head = x <= 11 && dy <= (x - 5) + 0.5;
      bool shaft = x > 11 && dy <= 2.5;
      if (head || shaft) Set(picture, x, y, kWhite);
    }
  }
  return picture;
}

// A house: red roof, chimney, yellow walls, a door and a window.
Picture Home() {
  Picture picture = Blank(32, 32, 8, kSixteenColours, kWhite);
  FillRect(picture, 22, 4, 25, 12, kDarkRed);                    // chimney
  for (int y = 2; y <= 15; ++y) {                                // roof
    int half = y - 2;
    FillRect(picture, 15 - half, y, 16 + half, y, y == 15 ? kDarkRed : kRed);
  }
  FillRect(picture, 5, 16, 26, 29, kYellow);                     // walls
  FillRect(picture, 5, 29, 26, 29, kOlive);
  FillRect(picture, 8, 19, 14, 24, kBlue);                       // window
  FillRect(picture, 11, 19, 11, 24, kWhite);
  FillRect(picture, 8, 21, 14, 21, kWhite);
  FillRect(picture, 18, 19, 23, 29, kDarkRed);                   // door
  Set(picture, 22, 24, kYellow);
  FillRect(picture, 0, 30, 31, 31, kDarkGreen);                  // grass
  return picture;
}

// A note pinned in the margin: a yellow sheet with ruled lines, a red margin
// line and a folded corner.
Picture Margin() {
  Picture picture = Blank(32, 32, 4, kSixteenColours, kWhite);
  FillRect(picture, 4, 2, 27, 29, kYellow);
  for (int y = 7; y <= 26; y += 4) FillRect(picture, 10, y, 25, y, kGrey);
  FillRect(picture, 8, 2, 8, 29, kRed);
  for (int i = 0; i < 7; ++i) {  // the folded corner, bottom right
    FillRect(picture, 27 - i, 29 - 6 + i, 27, 29 - 6 + i, kWhite);
    Set(picture, 27 - i, 29 - 6 + i, kOlive);
  }
  FillRect(picture, 21, 23, 21, 29, kOlive);
  FillRect(picture, 4, 30, 26, 30, kGrey);  // shadow
  FillRect(picture, 28, 3, 28, 23, kGrey);
  return picture;
}

// A white question mark on a shaded blue disc, in a palette of 256 colours:
// the sixteen standard ones and 240 shades of blue.
Picture Help() {
  std::vector<Rgb> palette = kSixteenColours;
  for (int i = 0; i < 240; ++i) {
    palette.push_back({static_cast<std::uint8_t>(i / 3), static_cast<std::uint8_t>(40 + i * 3 / 4),
                       static_cast<std::uint8_t>(90 + i * 165 / 239)});
  }
  Picture picture = Blank(32, 32, 8, std::move(palette), kWhite);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      double d = std::hypot(x - 15.5, y - 15.5);
      if (d > 15.5) continue;
      double light = 1.0 - std::hypot(x - 10.0, y - 9.0) / 28.0;  // lit from the upper left
      int shade = static_cast<int>(std::lround(std::fmax(0.0, std::fmin(1.0, light)) * 239));
      Set(picture, x, y, 16 + shade);
    }
  }
  Stamp(picture, 10, 6,
        {"...######...",
         "..########..",
         ".###....###.",
         ".###....###.",
         "........###.",
         ".......####.",
         "......####..",
         ".....####...",
         ".....###....",
         ".....###....",
         "............",
         ".....###....",
         ".....###....",
         ".....###...."},
        kWhite);
  return picture;
}

std::uint32_t Mix(std::uint32_t a, std::uint32_t b, double t) {
  auto channel = [&](int shift) {
    double value = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
    return static_cast<std::uint32_t>(std::lround(value)) << shift;
  };
  return channel(16) | channel(8) | channel(0);
}

// The product's logo: a white quill on a night-blue to teal sky, with a drop
// of ink at its nib. In 24 bits a pixel.
Picture Logo() {
  Picture picture = Blank(64, 32, 24, {}, 0);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) Set(picture, x, y, Mix(0x102060, 0x208080, (x + 2 * y) / 126.0));
  // The quill runs from its nib (8, 28) to its tip (58, 3).
  const double nx = 8, ny = 28, tx = 58, ty = 3;
  const double length = std::hypot(tx - nx, ty - ny);
  const double ux = (tx - nx) / length, uy = (ty - ny) / length;
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 64; ++x) {
      double along = ((x - nx) * ux + (y - ny) * uy) / length;  // 0 at the nib, 1 at the tip
      double across = (x - nx) * -uy + (y - ny) * ux;           // signed distance from the shaft
      if (along < 0 || along > 1) continue;
      if (std::fabs(across) < 0.6) {
        Set(picture, x, y, along < 0.25 ? 0x303030 : 0xF0E8D0);  // nib, then the shaft
      } else if (along >= 0.25) {
        double width = 7.0 * std::sin(3.14159265358979 * (along - 0.25) / 0.75);
        if (across < 0) width *= 0.6;  // the narrow side of the vane
        if (std::fabs(across) <= width) {
          Set(picture, x, y, Mix(0xFFFFFF, 0xB0C0D8, std::fabs(across) / 8.0));
        }
      }
    }
  }
  for (int y = 24; y < 32; ++y)  // the drop, round below and pointed at the nib
    for (int x = 2; x < 12; ++x)
      if (std::hypot(x - 6.0, y - 29.0) <= 2.5 || (y < 29 && y >= 26 && std::fabs(x - 6.0 - (29 - y) * 0.6) <= (y - 25) * 0.7))
        Set(picture, x, y, 0x000018);
  return picture;
}

// The shell window's ten buttons, one pixel a dialog unit: two rows of five.
Picture Shell() {
  Picture picture = Blank(247, 29, 4, kSixteenColours, kSilver);
  const int columns[] = {0, 49, 98, 148, 198, 247};
  const int rows[] = {0, 14, 29};
  // Caption lengths in characters, upper row then lower row.
  const int captions[2][5] = {{11, 13, 14, 12, 8}, {11, 10, 12, 9, 4}};
  for (int r = 0; r < 2; ++r) {
    for (int c = 0; c < 5; ++c) {
      int x0 = columns[c], x1 = columns[c + 1] - 1, y0 = rows[r], y1 = rows[r + 1] - 1;
      FillRect(picture, x0, y0, x1, y1, kBlack);           // frame
      FillRect(picture, x0 + 1, y0 + 1, x1 - 1, y1 - 1, kWhite);
      FillRect(picture, x0 + 2, y0 + 2, x1 - 1, y1 - 1, kGrey);
      FillRect(picture, x0 + 2, y0 + 2, x1 - 2, y1 - 2, kSilver);
      int width = captions[r][c] * 3;                      // a caption as a grey line
      int left = (x0 + x1 - width) / 2;
      for (int x = left; x < left + width; ++x)
        if ((x - left) % 3 != 2) FillRect(picture, x, (y0 + y1) / 2 - 1, x, (y0 + y1) / 2 + 1, kBlack);
    }
  }
  return picture;
}

}  // namespace

std::vector<PictureFile> AllPictures() {
  return {
      {"examples", "arrow.bmp", Arrow(), BmpHeader::Windows, BmpPacking::None},
      {"examples", "back.bmp", Back(), BmpHeader::Os2, BmpPacking::None},
      {"examples", "help.bmp", Help(), BmpHeader::Windows, BmpPacking::None},
      {"examples", "home.bmp", Home(), BmpHeader::Windows, BmpPacking::Rle8},
      {"examples", "logo.bmp", Logo(), BmpHeader::Windows, BmpPacking::None},
      {"examples", "margin.bmp", Margin(), BmpHeader::Windows, BmpPacking::Rle4},
      {"docs", "logo.bmp", Logo(), BmpHeader::Windows, BmpPacking::None},
      {"docs", "shell.bmp", Shell(), BmpHeader::Windows, BmpPacking::None},
  };
}
