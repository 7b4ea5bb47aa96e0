// What the desktop's window widgets report: the user's requests that Qt
// delivers to a window as a whole, rather than to one of its controls.
#pragma once

#include <QPoint>

#include "platform/win_types.h"

class WindowEvents {
 public:
  virtual ~WindowEvents() = default;
  // The title bar's close button, or the window manager's close.
  virtual void CloseRequested(HWND window) = 0;
  // A right click (at a global position).
  virtual void ContextMenuRequested(HWND window, QPoint global_position) = 0;
  // The window manager minimized or restored the window.
  virtual void DesktopStateChanged(HWND window) = 0;
  // The window manager framed the window: the frame's size is known now.
  virtual void FrameKnown(HWND window) = 0;
};
