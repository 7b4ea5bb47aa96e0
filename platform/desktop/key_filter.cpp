#include "platform/desktop/key_filter.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include "platform/desktop/qt_input.h"
#include "platform/desktop/qt_view.h"

namespace {

// The keys that ask for a context menu on this desktop.
bool IsMenuKey(const QKeyEvent& key) {
  Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  if (key.key() == Qt::Key_Menu) return modifiers == Qt::NoModifier;
  return key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier;
}

bool IsArrow(int key) {
  return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

}  // namespace

std::optional<UserKey> ModelKey(const QKeyEvent& key) {
  Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  switch (key.key()) {
    case Qt::Key_Tab:
      if (modifiers == Qt::NoModifier) return UserKey::Tab;
      if (modifiers == Qt::ShiftModifier) return UserKey::ShiftTab;
      return std::nullopt;
    case Qt::Key_Backtab:
      return UserKey::ShiftTab;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (modifiers == Qt::NoModifier) return UserKey::Enter;
      return std::nullopt;
    case Qt::Key_Escape:
      if (modifiers == Qt::NoModifier) return UserKey::Escape;
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

KeyFilter::KeyFilter(QtView& view, QtInput& input) : view_(view), input_(input) {
  QCoreApplication::instance()->installEventFilter(this);
}

KeyFilter::~KeyFilter() {
  if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(this);
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  return OnKey(watched, *static_cast<QKeyEvent*>(event));
}

bool KeyFilter::OnKey(QObject* watched, const QKeyEvent& key) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  QWidget* top_level = widget->window();
  HWND window = view_.ModelWindowOf(top_level);
  if (window == nullptr || view_.Moving(window)) return false;
  if (key.key() == Qt::Key_Space && (key.modifiers() & Qt::AltModifier)) {
    view_.ShowSystemMenu(window, top_level->mapToGlobal(QPoint(0, 0)));
    return true;
  }
  // A window manager keeps Alt+Space and the title bar's icon for its own
  // menu; the program's is found where a desktop's context menus are. A
  // field keeps its own editing menu.
  if (IsMenuKey(key) && qobject_cast<QLineEdit*>(widget) == nullptr) {
    view_.ShowSystemMenu(window, widget->mapToGlobal(widget->rect().center()));
    return true;
  }
  if (std::optional<UserKey> model_key = ModelKey(key)) {
    input_.PressKey(window, *model_key);
    return true;
  }
  return IsArrow(key.key()) && qobject_cast<QAbstractButton*>(widget) != nullptr;
}
