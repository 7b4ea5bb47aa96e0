// The platform of a program with windows: message boxes become model
// windows with their own loops, the cursor and the capture are reported to
// the window model's views. Starting programs and the help viewer go to
// `programs` when one is given (a RecordingPlatform in tests, which then
// records the cursor and capture calls too), else they really happen.
#pragma once

#include "platform/platform.h"
#include "platform/window_system/window_system.h"

class WindowSystemPlatform : public Platform {
 public:
  explicit WindowSystemPlatform(WindowSystem& system, Platform* programs = nullptr);

  int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags,
                 std::string_view subject) override;
  HCURSOR SetCursor(HCURSOR cursor) override;
  HWND SetCapture(HWND window) override;
  BOOL ReleaseCapture() override;
  UINT WinExec(std::string_view command_line, int show) override;
  BOOL WinHelp(HWND owner, std::string_view help_file, UINT command, unsigned long data) override;

 private:
  SystemCursor ShapeOf(HCURSOR cursor);

  WindowSystem& system_;
  Platform* programs_;
};
