#include "platform/desktop/template_font.h"

#include <QString>
#include <QStringList>

#include "platform/desktop/dialog_units.h"

namespace {

constexpr int kSystemFontPoints = 9;

int PixelsOfPoints(int points) { return ScaleRounded(points, kTemplateDpi, 72); }

}  // namespace

QFont TemplateFont(const DialogTemplate& dialog) {
  if (dialog.font_face.empty() || dialog.point_size <= 0) return SystemFont();
  QFont font(QString::fromUtf8(dialog.font_face.data(), static_cast<qsizetype>(dialog.font_face.size())));
  font.setPixelSize(PixelsOfPoints(dialog.point_size));
  return font;
}

QFont SystemFont() {
  QFont font;
  font.setFamilies({"Liberation Sans", "Arial"});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(PixelsOfPoints(kSystemFontPoints));
  return font;
}
