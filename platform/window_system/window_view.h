// What a view of the window model (the desktop, a test's recorder) is told.
//
// The model calls these as its state changes, on the program's one thread,
// from inside the window calls of the program. A view draws what it is
// told and reads the rest through the const accessors of WindowObject and
// MenuObject. A view must not call back into the program from here (no
// window calls, no User* input): input goes through the InputSource.
//
// Every method has an empty default, so a view overrides what it draws.
#pragma once

#include "platform/win_types.h"
#include "platform/window_system/window_object.h"

class WindowView {
 public:
  virtual ~WindowView() = default;

  // A top-level window or a dialog exists with all its controls (children(),
  // in tab order), its template, caption, style, rectangle and system menu.
  // It is still hidden; initial texts set by the program follow as
  // TextChanged, and showing it follows as WindowStateChanged.
  virtual void WindowCreated(HWND /*window*/) {}
  // Show state, position (rect()) or move tracking (tracking()) changed.
  virtual void WindowStateChanged(HWND /*window*/) {}
  // A window or control became enabled or disabled (an owner is disabled
  // while a modal dialog or message box it owns runs).
  virtual void EnabledChanged(HWND /*window*/) {}
  // The caption of a window or the text of a control changed, by the
  // program or by the user's own typing (UserTypeText): a view that shows
  // the user's typing compares before it sets the text.
  virtual void TextChanged(HWND /*window*/) {}
  // The keyboard focus moved to `focus` (a control, or a window itself)
  // inside its window.
  virtual void FocusChanged(HWND /*focus*/) {}
  // Items of a window's system menu were deleted, added or grayed.
  virtual void SystemMenuChanged(HWND /*window*/) {}
  // A top-level window or dialog is being destroyed, its controls with it.
  // Its handle must not be used after this returns.
  virtual void WindowDestroyed(HWND /*window*/) {}

  // A message box is shown (text(), caption(), box_flags(), owner()) and
  // waits for its answer; closed with the answer it returns.
  virtual void MessageBoxOpened(HWND /*box*/) {}
  virtual void MessageBoxClosed(HWND /*box*/, int /*result*/) {}

  // A modal dialog's own loop began (after its WM_INITDIALOG) or ended
  // (before it is destroyed) with the value given to EndDialog.
  virtual void ModalLoopBegan(HWND /*dialog*/) {}
  virtual void ModalLoopEnded(HWND /*dialog*/, int /*result*/) {}

  // The program set the cursor (the wait cursor while a build runs) or
  // captured the mouse (nullptr: released).
  virtual void CursorChanged(SystemCursor /*cursor*/) {}
  virtual void CaptureChanged(HWND /*window*/) {}
};
