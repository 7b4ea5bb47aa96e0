#include "platform/desktop/window_builder.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <optional>

#include "platform/desktop/control_widgets.h"
#include "platform/desktop/icon_pixmap.h"
#include "platform/desktop/template_font.h"

namespace {

// The colour of a class's stock brush; nothing for the null brush or none.
std::optional<QColor> BrushColor(const WNDCLASS* window_class) {
  if (window_class == nullptr || window_class->hbrBackground == nullptr) return std::nullopt;
  switch (window_class->hbrBackground->stock) {
    case WHITE_BRUSH:
      return QColor(255, 255, 255);
    case LTGRAY_BRUSH:
      return QColor(192, 192, 192);
    case GRAY_BRUSH:
      return QColor(128, 128, 128);
    case DKGRAY_BRUSH:
      return QColor(64, 64, 64);
    case BLACK_BRUSH:
      return QColor(0, 0, 0);
    default:
      return std::nullopt;
  }
}

QPoint ScreenOrigin() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry().topLeft() : QPoint();
}

QPoint ClientOrigin(const QWidget* owner) {
  return owner != nullptr ? owner->mapToGlobal(QPoint(0, 0)) : ScreenOrigin();
}

}  // namespace

Qt::WindowFlags WindowFlagsFor(const WindowObject& window) {
  StyleBits style = window.style();
  Qt::WindowFlags flags = window.kind() == WindowKind::Dialog ? Qt::Dialog : Qt::Window;
  flags |= Qt::CustomizeWindowHint;
  if ((style & WS_CAPTION) == WS_CAPTION) flags |= Qt::WindowTitleHint;
  if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  // On a window (not a control) these two bits are the minimize and
  // maximize boxes.
  if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
  if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
  return flags;
}

BuiltWindow BuildWindow(HWND window, QWidget* owner, WindowEvents& events) {
  BuiltWindow built;
  const DialogTemplate* dialog = window->dialog_template();
  QFont font = dialog != nullptr ? TemplateFont(*dialog) : SystemFont();
  built.units = BaseUnitsOf(font);
  built.widget = new WindowWidget(window, owner, WindowFlagsFor(*window), events);
  WindowWidget* widget = built.widget;
  widget->setFont(font);
  widget->setWindowTitle(ToQString(window->caption()));
  QSize client = ToPixels(DialogRect{0, 0, window->rect().width, window->rect().height}, built.units).size();
  if (window->style() & WS_THICKFRAME) {
    widget->resize(client);
  } else {
    widget->setFixedSize(client);
  }
  widget->SetBackground(BrushColor(window->window_class()));
  const WNDCLASS* window_class = window->window_class();
  if (window_class != nullptr && window_class->hIcon != nullptr && window_class->hIcon->image != nullptr) {
    widget->setWindowIcon(IconQIcon(*window_class->hIcon->image));
  }
  for (HWND control : window->children()) {
    if (control->control_template() == nullptr) continue;
    built.controls.emplace_back(control, MakeControlWidget(*control->control_template(), widget, built.units));
  }
  return built;
}

QPoint PlacementOf(const WindowObject& window, BaseUnits units, const QWidget* owner, QSize size) {
  QPoint position = ClientOrigin(owner) + ToPixels(QPoint(window.rect().x, window.rect().y), units);
  QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return position;
  // On a screen smaller than the one the template was made for, the window
  // is kept inside it.
  QRect area = screen->availableGeometry();
  int right = std::max(area.left(), area.right() + 1 - size.width());
  int bottom = std::max(area.top(), area.bottom() + 1 - size.height());
  position.setX(std::clamp(position.x(), area.left(), right));
  position.setY(std::clamp(position.y(), area.top(), bottom));
  return position;
}

QPoint DialogPositionOf(QPoint frame_position, BaseUnits units, const QWidget* owner) {
  return ToDialogUnits(frame_position - ClientOrigin(owner), units);
}
