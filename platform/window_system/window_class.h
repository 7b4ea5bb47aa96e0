// A window class: what the windows made from it share, above all the window
// procedure that receives their messages.
#pragma once

#include "platform/win_types.h"

struct WNDCLASS {
  UINT style = 0;                     // CS_ bits
  WindowProc lpfnWndProc = nullptr;   // receives every message of the class's windows
  int cbClsExtra = 0;
  int cbWndExtra = 0;                 // DLGWINDOWEXTRA for a window made from a template
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  const char* lpszMenuName = nullptr;
  const char* lpszClassName = nullptr;  // matched without regard to case
};
