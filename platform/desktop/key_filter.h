// The keys the window model gives meaning to, taken from Qt before its
// widgets act on them: Tab, Shift+Tab, Enter and Esc go to the model, which
// decides (in a dialog: the tab order, the focused or default button,
// cancel; in the main window: nothing, as it has no dialog keyboard
// handling). Alt+Space, the context-menu key and Shift+F10 open the
// window's system menu (a window manager keeps Alt+Space for its own). The
// arrow keys,
// which Qt's push buttons would use to move the focus, do nothing there.
#pragma once

#include <QObject>

#include <optional>

#include "platform/window_system/input_source.h"

class QKeyEvent;
class QtInput;
class QtView;

class KeyFilter : public QObject {
 public:
  // Filters every key of the application while it lives.
  KeyFilter(QtView& view, QtInput& input);
  ~KeyFilter() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool OnKey(QObject* watched, const QKeyEvent& key);

  QtView& view_;
  QtInput& input_;
};

// The model's key for a Qt key press, if it is one.
std::optional<UserKey> ModelKey(const QKeyEvent& key);
