// Dialog units to pixels, as the original platform turned them: a template's
// positions and sizes are measured in quarters of its font's average
// character width and eighths of its height.
#pragma once

#include <QFont>
#include <QPoint>
#include <QRect>

#include "platform/window_system/window_object.h"

// The pixels per 4 horizontal and per 8 vertical dialog units of a font.
struct BaseUnits {
  int x = 0;  // the average width of the 52 letters A-Z and a-z, rounded
  int y = 0;  // the font's height (ascent and descent)
  friend bool operator==(const BaseUnits&, const BaseUnits&) = default;
};

BaseUnits BaseUnitsOf(const QFont& font);

// value * numerator / denominator, rounded half away from zero, as the
// original platform's conversion did.
int ScaleRounded(int value, int numerator, int denominator);

// Each of position and size is converted on its own, so neighbouring
// controls may overlap or part by a pixel, as they did there.
QRect ToPixels(const DialogRect& rect, BaseUnits units);
QPoint ToPixels(QPoint dialog_point, BaseUnits units);
QPoint ToDialogUnits(QPoint pixel_point, BaseUnits units);
