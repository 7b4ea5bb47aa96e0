#include "platform/desktop/control_widgets.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include "platform/desktop/icon_pixmap.h"
#include "platform/desktop/push_button_style.h"
#include "resources/icons.h"

namespace {

QWidget* MakeButton(const ControlTemplate& control, QWidget* window) {
  auto* button = new QPushButton(ToQString(control.text), window);
  button->setStyle(ThePushButtonStyle());
  button->setAutoDefault(false);
  button->setDefault((control.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON);
  return button;
}

// Qt's own limit only (32767): the program takes as many characters as its
// buffers hold.
QWidget* MakeEdit(const ControlTemplate& control, QWidget* window) {
  auto* field = new QLineEdit(ToQString(control.text), window);
  field->setFrame((control.style & WS_BORDER) != 0);
  return field;
}

QWidget* MakeIcon(const ControlTemplate& control, QWidget* window) {
  auto* label = new QLabel(window);
  if (const IconImage* icon = FindIcon(control.text)) label->setPixmap(IconPixmap(*icon));
  return label;
}

QWidget* MakeRectangle(QPalette::ColorRole role, QWidget* window) {
  auto* frame = new QFrame(window);
  frame->setAutoFillBackground(true);
  QPalette palette = frame->palette();
  palette.setColor(QPalette::Window, palette.color(role));
  frame->setPalette(palette);
  return frame;
}

QWidget* MakeText(const ControlTemplate& control, QWidget* window) {
  auto* label = new QLabel(ToQString(control.text), window);
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  Qt::Alignment horizontal = Qt::AlignLeft;
  if ((control.style & SS_TYPEMASK) == SS_CENTER) horizontal = Qt::AlignHCenter;
  if ((control.style & SS_TYPEMASK) == SS_RIGHT) horizontal = Qt::AlignRight;
  label->setAlignment(horizontal | Qt::AlignTop);
  return label;
}

QWidget* MakeStatic(const ControlTemplate& control, QWidget* window) {
  switch (control.style & SS_TYPEMASK) {
    case SS_ICON:
      return MakeIcon(control, window);
    case SS_BLACKRECT:
      return MakeRectangle(QPalette::WindowText, window);
    case SS_GRAYRECT:
      return MakeRectangle(QPalette::Dark, window);
    case SS_WHITERECT:
      return MakeRectangle(QPalette::Base, window);
    default:
      return MakeText(control, window);
  }
}

QWidget* MakeWidget(const ControlTemplate& control, QWidget* window) {
  switch (control.control_class) {
    case ControlClass::Button:
      return MakeButton(control, window);
    case ControlClass::Edit:
      return MakeEdit(control, window);
    case ControlClass::Static:
      return MakeStatic(control, window);
  }
  return new QWidget(window);
}

}  // namespace

QWidget* MakeControlWidget(const ControlTemplate& control, QWidget* window, BaseUnits units) {
  QWidget* widget = MakeWidget(control, window);
  QRect geometry = ToPixels(DialogRect{control.x, control.y, control.width, control.height}, units);
  auto* label = qobject_cast<QLabel*>(widget);
  if (label != nullptr && !label->pixmap().isNull()) geometry.setSize(label->pixmap().size());
  widget->setGeometry(geometry);
  widget->setEnabled((control.style & WS_DISABLED) == 0);
  widget->setVisible((control.style & WS_VISIBLE) != 0);
  return widget;
}

void SetControlText(QWidget* widget, const QString& text) {
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    button->setText(text);
  } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    if (field->text() != text) {
      field->setText(text);
      // Shown from its start, as the program's text was: the program's
      // name first, not the end of a long command line.
      field->setCursorPosition(0);
    }
  } else if (auto* label = qobject_cast<QLabel*>(widget)) {
    if (label->pixmap().isNull()) label->setText(text);
  }
}

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ToModelString(const QString& text) { return text.toStdString(); }
