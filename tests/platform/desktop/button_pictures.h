// What a push button's picture shows: the focus rectangle's dots, and the
// default button's double outline.
#pragma once

#include <QImage>
#include <QPushButton>

#include <algorithm>

// Pixel x, y in the button's own (logical) pixels, sampled at its centre on
// a screen scaled by a factor.
inline bool DarkPixel(const QImage& image, int x, int y) {
  qreal ratio = image.devicePixelRatio();
  return qGray(image.pixel(static_cast<int>((x + 0.5) * ratio), static_cast<int>((y + 0.5) * ratio))) < 100;
}

inline QSize LogicalSize(const QImage& image) { return image.deviceIndependentSize().toSize(); }

// The longest run of pixels in one row that alternate dark and light: the
// dots of a focus rectangle; text never alternates for long.
inline int LongestDottedRun(QPushButton* button) {
  QImage image = button->grab().toImage();
  int longest = 0;
  QSize size = LogicalSize(image);
  for (int y = 2; y < size.height() - 2; ++y) {
    int run = 0;
    for (int x = 3; x < size.width() - 3; ++x) {
      run = DarkPixel(image, x, y) != DarkPixel(image, x - 1, y) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  return longest;
}

inline bool ShowsFocus(QPushButton* button) { return LongestDottedRun(button) >= 12; }

// The default button's outline is two pixels thick: halfway down, the
// second column in is as dark as the first.
inline bool DrawnAsDefault(QPushButton* button) {
  QImage image = button->grab().toImage();
  int middle = LogicalSize(image).height() / 2;
  return DarkPixel(image, 0, middle) && DarkPixel(image, 1, middle);
}
