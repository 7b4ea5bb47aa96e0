#include "platform/desktop/push_button_style.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QStyleFactory>
#include <QStyleOptionButton>

namespace {

// A rectangle of one-pixel lines along the inside of `rect`, its four corner
// pixels left out.
void DrawOutline(QPainter& painter, const QRect& rect, const QColor& color) {
  painter.setPen(QPen(color, 1));
  painter.drawLine(rect.left() + 1, rect.top(), rect.right() - 1, rect.top());
  painter.drawLine(rect.left() + 1, rect.bottom(), rect.right() - 1, rect.bottom());
  painter.drawLine(rect.left(), rect.top() + 1, rect.left(), rect.bottom() - 1);
  painter.drawLine(rect.right(), rect.top() + 1, rect.right(), rect.bottom() - 1);
}

void DrawBevel(QPainter& painter, const QRect& face, bool sunken, const QPalette& palette) {
  QColor shadow = palette.color(QPalette::Dark);
  if (sunken) {
    painter.setPen(QPen(shadow, 1));
    painter.drawLine(face.topLeft(), face.topRight());
    painter.drawLine(face.topLeft(), face.bottomLeft());
    return;
  }
  painter.setPen(QPen(palette.color(QPalette::Light), 1));
  painter.drawLine(face.topLeft(), face.topRight() - QPoint(1, 0));
  painter.drawLine(face.topLeft(), face.bottomLeft() - QPoint(0, 1));
  painter.setPen(QPen(shadow, 1));
  painter.drawLine(face.bottomLeft(), face.bottomRight());
  painter.drawLine(face.topRight(), face.bottomRight());
}

// Dots on every other pixel, as the original's focus rectangle.
void DrawFocusDots(QPainter& painter, const QRect& rect, const QColor& color) {
  QPen pen(color, 1);
  pen.setDashPattern({1, 1});
  painter.setPen(pen);
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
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
    painter->setPen(QPen(outline, 1));
    painter->drawRect(face.adjusted(0, 0, -1, -1));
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
