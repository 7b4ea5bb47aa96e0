// Starting without a display: a clear line on standard error and status 1,
// instead of Qt's abort.
#pragma once

inline constexpr char kNoDisplayMessage[] =
    "qlkshell: no display found (set DISPLAY, or QT_QPA_PLATFORM=offscreen)";

// True when the environment names a display for Qt: QT_QPA_PLATFORM chosen,
// or DISPLAY or WAYLAND_DISPLAY set.
bool DisplayNamed();

// While it lives, a fatal error of Qt (a display that is named but cannot
// be opened, no usable platform plugin) ends the program with status 1 and
// one line on standard error. Qt's other messages pass as before.
class StartupGuard {
 public:
  StartupGuard();
  ~StartupGuard();
  StartupGuard(const StartupGuard&) = delete;
  StartupGuard& operator=(const StartupGuard&) = delete;
};
