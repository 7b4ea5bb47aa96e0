#include "platform/desktop/focus_reporter.h"

#include <QFocusEvent>
#include <QWidget>

#include "platform/desktop/qt_input.h"

void FocusReporter::Watch(QWidget* widget, HWND control) {
  controls_[widget] = control;
  widget->installEventFilter(this);
  connect(widget, &QObject::destroyed, this, [this](QObject* gone) { controls_.erase(gone); });
}

// Focus the view itself sets, or that Tab moves, comes from the model
// already; only a click is the user's own.
bool FocusReporter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::FocusIn) return false;
  if (static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason) return false;
  auto found = controls_.find(watched);
  if (found != controls_.end()) input_.SetFocus(found->second);
  return false;
}
