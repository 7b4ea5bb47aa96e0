// The desktop implementation of the platform layer, put together: the
// window model with Qt's view of it and Qt's input into it, message boxes,
// the cursor and the capture through the model, programs and the help
// viewer started for real. While a Desktop lives, the program's window
// calls and platform calls go to it.
#pragma once

#include <QApplication>

#include "platform/desktop/key_filter.h"
#include "platform/desktop/qt_input.h"
#include "platform/desktop/qt_view.h"
#include "platform/platform.h"
#include "platform/window_system/window_system.h"
#include "platform/window_system/window_system_platform.h"

// Names the application for the desktop (its .desktop entry and icon) and
// keeps it alive when windows close: the program's own loop decides.
void PrepareApplication(QApplication& application);

class Desktop {
 public:
  // A QApplication must exist first. `programs`, when given, takes the
  // starting of programs and of the help viewer (tests record them).
  explicit Desktop(Platform* programs = nullptr);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  WindowSystem& system() { return system_; }
  QtView& view() { return view_; }
  QtInput& input() { return input_; }

 private:
  WindowSystem system_;
  WindowSystemPlatform platform_;
  QtInput input_;
  QtView view_{input_};
  KeyFilter keys_{view_, input_};
  ScopedWindowSystem use_system_{system_};
  ScopedPlatform use_platform_{platform_};
};
