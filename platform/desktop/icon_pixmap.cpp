#include "platform/desktop/icon_pixmap.h"

#include <cstring>
#include <vector>

QImage IconQImage(const IconImage& icon) {
  std::vector<std::uint8_t> rgba = IconRgba(icon);
  QImage image(icon.width, icon.height, QImage::Format_RGBA8888);
  const int row_bytes = icon.width * 4;
  for (int row = 0; row < icon.height; ++row) {
    std::memcpy(image.scanLine(row), rgba.data() + static_cast<size_t>(row) * row_bytes, row_bytes);
  }
  return image;
}

QPixmap IconPixmap(const IconImage& icon) { return QPixmap::fromImage(IconQImage(icon)); }

QIcon IconQIcon(const IconImage& icon) { return QIcon(IconPixmap(icon)); }
