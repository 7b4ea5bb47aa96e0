#include "platform/desktop/dialog_units.h"

#include <QFontMetrics>
#include <QString>

namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

}  // namespace

BaseUnits BaseUnitsOf(const QFont& font) {
  QFontMetrics metrics(font);
  int width = metrics.horizontalAdvance(QString::fromLatin1(kLetters));
  // The width of 26 letters, halved with rounding: the rounded average.
  return {(width / 26 + 1) / 2, metrics.height()};
}

int ScaleRounded(int value, int numerator, int denominator) {
  long long product = static_cast<long long>(value) * numerator;
  long long half = denominator / 2;
  long long rounded = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
  return static_cast<int>(rounded);
}

QRect ToPixels(const DialogRect& rect, BaseUnits units) {
  return {ScaleRounded(rect.x, units.x, 4), ScaleRounded(rect.y, units.y, 8),
          ScaleRounded(rect.width, units.x, 4), ScaleRounded(rect.height, units.y, 8)};
}

QPoint ToPixels(QPoint dialog_point, BaseUnits units) {
  return {ScaleRounded(dialog_point.x(), units.x, 4), ScaleRounded(dialog_point.y(), units.y, 8)};
}

QPoint ToDialogUnits(QPoint pixel_point, BaseUnits units) {
  if (units.x == 0 || units.y == 0) return {};
  return {ScaleRounded(pixel_point.x(), 4, units.x), ScaleRounded(pixel_point.y(), 8, units.y)};
}
