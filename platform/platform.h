// The platform layer: every operation of the window system, the help viewer
// and program start-up that the compiler and the shell window call.
//
// The callers use the free functions below. Each forwards to the Platform
// implementation chosen at start (terminal, recording for tests, desktop), so
// a new implementation slots in without touching the callers.
#pragma once

#include <string>
#include <string_view>

#include "platform/win_types.h"

class Platform {
 public:
  virtual ~Platform() = default;

  // A modal message box. `subject` names what the message concerns (a file,
  // a file and line); the terminal prints it, a desktop box leaves it out.
  virtual int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags,
                         std::string_view subject) = 0;

  // The cursor and the mouse capture held while a build runs.
  virtual HCURSOR LoadCursor(HINSTANCE instance, SystemCursor cursor);
  virtual HCURSOR SetCursor(HCURSOR cursor);
  virtual HWND SetCapture(HWND window);
  virtual BOOL ReleaseCapture();

  // Starts a program without waiting for it. Returns a value above 31 when
  // the program was started, as the original platform did.
  virtual UINT WinExec(std::string_view command_line, int show);

  // Shows a help file at its index (HELP_INDEX) or releases it (HELP_QUIT).
  virtual BOOL WinHelp(HWND owner, std::string_view help_file, UINT command, unsigned long data);

 protected:
  HCURSOR current_cursor_ = nullptr;
  HWND capture_ = nullptr;
};

// The implementation in use. Without one chosen, calls go to the terminal
// implementation.
Platform& CurrentPlatform();
void UsePlatform(Platform* platform);

// Restores the previous implementation when it goes out of scope (tests).
class ScopedPlatform {
 public:
  explicit ScopedPlatform(Platform& platform);
  ~ScopedPlatform();
  ScopedPlatform(const ScopedPlatform&) = delete;
  ScopedPlatform& operator=(const ScopedPlatform&) = delete;

 private:
  Platform* previous_;
};

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags,
               std::string_view subject = {});
HCURSOR LoadCursor(HINSTANCE instance, SystemCursor cursor);
HCURSOR SetCursor(HCURSOR cursor);
HWND SetCapture(HWND window);
BOOL ReleaseCapture();
UINT WinExec(std::string_view command_line, int show);
BOOL WinHelp(HWND owner, std::string_view help_file, UINT command, unsigned long data);

// Copies string-table entry `id` into `buffer`, cut to capacity - 1
// characters. Returns the number of characters copied; 0 for an unknown id.
int LoadString(HINSTANCE instance, UINT id, char* buffer, int capacity);

// The program's instance and its main window (0 while there is none). Set by
// the program's start-up; message boxes of the compiler are owned by it.
extern HINSTANCE hInstance;
extern HWND MainWindow;
