#include "platform/desktop/push_button_style.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QStyleFactory>
#include <QStyleOptionButton>

namespace {

// Lines are filled as whole pixels, so that they fall on the same pixels at
// every scale factor (a pen's line would straddle two at some).
void HorizontalLine(QPainter& painter, int left, int right, int y, const QColor& color) {
  painter.fillRect(QRect(left, y, right - left + 1, 1), color);
}

void VerticalLine(QPainter& painter, int x, int top, int bottom, const QColor& color) {
  painter.fillRect(QRect(x, top, 1, bottom - top + 1), color);
}

// A rectangle of one-pixel lines along the inside of `rect`, its four corner
// pixels left out.
void DrawOutline(QPainter& painter, const QRect& rect, const QColor& color) {
  HorizontalLine(painter, rect.left() + 1, rect.right() - 1, rect.top(), color);
  HorizontalLine(painter, rect.left() + 1, rect.right() - 1, rect.bottom(), color);
  VerticalLine(painter, rect.left(), rect.top() + 1, rect.bottom() - 1, color);
  VerticalLine(painter, rect.right(), rect.top() + 1, rect.bottom() - 1, color);
}

void DrawFrame(QPainter& painter, const QRect& rect, const QColor& color) {
  HorizontalLine(painter, rect.left(), rect.right(), rect.top(), color);
  HorizontalLine(painter, rect.left(), rect.right(), rect.bottom(), color);
  VerticalLine(painter, rect.left(), rect.top(), rect.bottom(), color);
  VerticalLine(painter, rect.right(), rect.top(), rect.bottom(), color);
}

void DrawBevel(QPainter& painter, const QRect& face, bool sunken, const QPalette& palette) {
  QColor shadow = palette.color(QPalette::Dark);
  if (sunken) {
    HorizontalLine(painter, face.left(), face.right(), face.top(), shadow);
    VerticalLine(painter, face.left(), face.top(), face.bottom(), shadow);
    return;
  }
  QColor light = palette.color(QPalette::Light);
  HorizontalLine(painter, face.left(), face.right() - 1, face.top(), light);
  VerticalLine(painter, face.left(), face.top(), face.bottom() - 1, light);
  HorizontalLine(painter, face.left(), face.right(), face.bottom(), shadow);
  VerticalLine(painter, face.right(), face.top(), face.bottom(), shadow);
}

// Dots on every other pixel, as the original's focus rectangle.
void DrawFocusDots(QPainter& painter, const QRect& rect, const QColor& color) {
  for (int x = rect.left(); x <= rect.right(); x += 2) {
    painter.fillRect(QRect(x, rect.top(), 1, 1), color);
    painter.fillRect(QRect(x, rect.bottom(), 1, 1), color);
  }
  for (int y = rect.top(); y <= rect.bottom(); y += 2) {
    painter.fillRect(QRect(rect.left(), y, 1, 1), color);
    painter.fillRect(QRect(rect.right(), y, 1, 1), color);
  }
}

}  // namespace

PushButtonStyle::PushButtonStyle() : QProxyStyle(QStyleFactory::create("Fusion")) {}

QRect PushButtonStyle::subElementRect(SubElement element, const QStyleOption* option,
                                      const QWidget* widget) const {
  // The caption is centred on the whole button.
  if (element == SE_PushButtonContents) return option->rect;
  return QProxyStyle::subElementRect(element, option, widget);
}

void PushButtonStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
  const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
  if (element != CE_PushButton || button == nullptr) {
    QProxyStyle::drawControl(element, option, painter, widget);
    return;
  }
  const QPalette& palette = button->palette;
  bool enabled = (button->state & State_Enabled) != 0;
  bool sunken = (button->state & (State_Sunken | State_On)) != 0;
  bool is_default = (button->features & QStyleOptionButton::DefaultButton) != 0;
  QRect rect = button->rect;

  painter->save();
  painter->fillRect(rect, palette.color(QPalette::Button));
  QColor outline = palette.color(QPalette::WindowText);
  DrawOutline(*painter, rect, outline);
  QRect face = rect.adjusted(1, 1, -1, -1);
  if (is_default) {
    DrawFrame(*painter, face, outline);
    face.adjust(1, 1, -1, -1);
  }
  DrawBevel(*painter, face, sunken, palette);

  // The caption over the bevel, pressed in by a pixel while sunken.
  QRect text_area = subElementRect(SE_PushButtonContents, button, widget);
  if (sunken) text_area.translate(1, 1);
  int flags = Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic;
  if (!proxy()->styleHint(SH_UnderlineShortcut, button, widget)) flags |= Qt::TextHideMnemonic;
  painter->setFont(widget != nullptr ? widget->font() : painter->font());
  painter->setPen(palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  QRect caption;
  painter->drawText(text_area, flags, button->text, &caption);

  if (button->state & State_HasFocus) {
    // Around the caption, inside the outline.
    QRect dots = caption.adjusted(-1, -1, 1, 1).intersected(face.adjusted(1, 1, -1, -1));
    DrawFocusDots(*painter, dots, palette.color(QPalette::ButtonText));
  }
  painter->restore();
}

PushButtonStyle* ThePushButtonStyle() {
  static PushButtonStyle* style = [] {
    auto* made = new PushButtonStyle;
    made->setParent(QCoreApplication::instance());
    return made;
  }();
  return style;
}
