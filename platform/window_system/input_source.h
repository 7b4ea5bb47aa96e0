// Where the user's input comes from: the desktop, or a test's script.
//
// Whenever a message loop of the model (the program's own loop, a modal
// dialog's or a message box's) finds its queue empty, the model calls
// WaitForInput. The source then gives the model input through the User*
// operations of WindowSystem (press a button, choose a system-menu item,
// answer a message box, type into a field, press a key, close a window),
// which only queue messages or change field texts; the program's code runs
// after WaitForInput returns, when the loop takes the messages.
//
// WaitForInput returns true to go on; it may return true having given no
// input (the model then asks again), so a desktop can handle one batch of
// its own events per call. It returns false when no input will ever come
// (the desktop was shut down, a script ran out): every loop then ends, as
// after a quit message: GetMessage returns 0, DialogBox returns -1 and
// MessageBox returns 0.
#pragma once

class WindowSystem;

class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual bool WaitForInput(WindowSystem& system) = 0;
};

// The keys that the model gives meaning to. In a modal dialog Tab and
// Shift+Tab move the focus along the tab order, Enter presses the focused
// push button or else IDOK, Esc is IDCANCEL; in a message box Enter answers
// with the focused button, Esc answers OK-only boxes with IDOK, Tab moves
// between the buttons. Elsewhere the key reaches the focused window as a
// WM_KEYDOWN (and TranslateMessage's WM_CHAR), which the main window's
// procedure leaves to DefWindowProc.
enum class UserKey { Enter, Escape, Tab, ShiftTab };
