// Tells the model when the user puts the keyboard focus on a control with
// the mouse (clicks into a field), so that the model's focus, which decides
// what Tab and Enter do next, is where the user sees it.
#pragma once

#include <QObject>

#include <unordered_map>

#include "platform/win_types.h"

class QtInput;
class QWidget;

class FocusReporter : public QObject {
 public:
  explicit FocusReporter(QtInput& input) : input_(input) {}

  // Watches `widget`, which draws `control`, until the widget goes.
  void Watch(QWidget* widget, HWND control);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QtInput& input_;
  std::unordered_map<const QObject*, HWND> controls_;
};
