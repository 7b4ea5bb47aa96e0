// The font a window made from a template is drawn in, and so the font its
// dialog units are measured in.
#pragma once

#include <QFont>

#include "resources/dialog_templates.h"

// The resolution a template's point size is taken at. Qt's pixels are
// device-independent, so this holds on high-resolution screens too.
inline constexpr int kTemplateDpi = 96;

// A template naming a font gets that face at its point size, set as a pixel
// size (8 points are 11 pixels) so the measures do not depend on the
// screen's reported resolution; fontconfig maps "Arial" to Liberation Sans,
// whose metrics are Arial's. A template naming none gets the system font.
QFont TemplateFont(const DialogTemplate& dialog);

// What stands in for the original platform's system font, which this
// desktop lacks: Liberation Sans (Arial's metrics) at 9 points, 12 pixels,
// base units 7 x 14. The templates that name no font were laid out for that
// system font; in this face and size all their texts stay within their
// controls, which is not so for every desktop's own interface font (DejaVu
// Sans at 9 points would cut three of the configuration dialog's lines).
QFont SystemFont();
