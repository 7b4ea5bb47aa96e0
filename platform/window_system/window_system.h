// The window system, modelled in portable code: window classes, windows made
// from dialog templates, the message queue and its loops, modal dialogs,
// message boxes, system menus, the keyboard focus and the dialog keyboard
// handling. Nothing here draws: a desktop draws the model through a
// WindowView and feeds the user's input back through an InputSource; tests
// do the same with a recording view and a script.
//
// The program calls the free functions of platform/window_calls.h, which go
// to the current WindowSystem (UseWindowSystem, ScopedWindowSystem). Message
// boxes reach it through WindowSystemPlatform.
//
// The rules the program relies on:
// - CreateDialog makes the window hidden (unless WS_VISIBLE), sends WM_CREATE
//   before its controls exist, then makes the controls in template order and
//   sends WM_INITDIALOG; a nonzero answer puts the focus on the first control
//   with WS_TABSTOP. A template naming a class uses that class's procedure;
//   otherwise the dialog procedure given is called by the dialog manager.
// - GetMessage returns 0 for the quit message (after the queue's other
//   messages); when the queue is empty it asks the InputSource for input.
// - DefWindowProc: WM_CLOSE destroys the window; WM_SYSCOMMAND SC_CLOSE
//   sends WM_CLOSE; SC_MINIMIZE, SC_MAXIMIZE and SC_RESTORE change the show
//   state; SC_MOVE starts a move that UserMoveWindow ends (SC_SIZE likewise,
//   for a window with WS_THICKFRAME); the rest do nothing and return 0.
// - A dialog's WM_CLOSE, left to the dialog manager, becomes the command
//   IDCANCEL; Enter and Esc in a dialog become commands (see UserKey).
// - DialogBox disables the owner, runs a loop until EndDialog, re-enables
//   the owner, destroys the dialog and returns EndDialog's value. A dialog
//   with DS_SYSMODAL takes all input while it runs.
// - MessageBox is a window of its own with a loop until it is answered; its
//   owner is disabled meanwhile.
// - The main loop does not use IsDialogMessage, so Tab does nothing there.
//
// Wiring a program (the desktop does the same with its own source and view):
//
//   WindowSystem system;
//   system.SetInputSource(&desktop);    // an InputSource
//   system.AddView(&desktop);           // a WindowView
//   ScopedWindowSystem use_system(system);
//   WindowSystemPlatform platform(system);
//   ScopedPlatform use_platform(platform);
//   return WINMAIN(instance, nullptr, "", SW_SHOWNORMAL);
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window_system/input_source.h"
#include "platform/win_types.h"
#include "platform/window_system/window_class.h"
#include "platform/window_system/window_object.h"
#include "platform/window_system/window_view.h"

class WindowSystem {
 public:
  WindowSystem();
  ~WindowSystem();
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;

  // ---- Wiring -------------------------------------------------------------
  // Without a source every wait finds no input (the loops end at once).
  void SetInputSource(InputSource* source);
  void AddView(WindowView* view);
  void RemoveView(WindowView* view);

  // ---- Window calls (see platform/window_calls.h) -------------------------
  ATOM RegisterClass(const WNDCLASS& window_class);
  HWND CreateDialog(HINSTANCE instance, std::string_view template_name, HWND owner,
                    DialogProc dialog_proc);
  BOOL ShowWindow(HWND window, int show);
  BOOL DestroyWindow(HWND window);
  BOOL IsWindow(HWND window) const;
  BOOL EnableWindow(HWND window, BOOL enable);
  HWND SetFocus(HWND window);
  HWND GetFocus() const;
  BOOL SetWindowText(HWND window, std::string_view text);
  int GetWindowText(HWND window, char* buffer, int capacity) const;

  BOOL GetMessage(MSG* message, HWND filter, UINT first, UINT last);
  BOOL TranslateMessage(const MSG* message);
  LRESULT DispatchMessage(const MSG* message);
  BOOL IsDialogMessage(HWND dialog, MSG* message);
  BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void PostQuitMessage(int exit_code);
  LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HMENU GetSystemMenu(HWND window, BOOL revert);
  BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
  BOOL AppendMenu(HMENU menu, UINT flags, UINT id, const char* text);

  DialogProc MakeProcInstance(DialogProc proc, HINSTANCE instance);
  void FreeProcInstance(DialogProc proc);
  int DialogBox(HINSTANCE instance, std::string_view template_name, HWND owner,
                DialogProc dialog_proc);
  BOOL EndDialog(HWND dialog, int result);
  HWND GetDlgItem(HWND dialog, int id) const;
  BOOL SetDlgItemText(HWND dialog, int id, std::string_view text);
  int GetDlgItemText(HWND dialog, int id, char* buffer, int capacity) const;

  // A modal message box (flags as for the platform's MessageBox); returns
  // the button's id, or 0 when input ended first.
  int RunMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags);

  HICON LoadIcon(HINSTANCE instance, std::string_view name);
  HGDIOBJ GetStockObject(int object);

  // The cursor and capture, kept by the platform and reported to the views.
  void NoteCursor(SystemCursor cursor);
  void NoteCapture(HWND window);

  // ---- User input (called by the InputSource) ------------------------------
  // Each returns false, changing nothing, when the target does not exist or
  // takes no input now (disabled, hidden, behind a modal dialog or box).
  // They queue messages and never call the program's procedures directly.

  // A click on the push button `id` of `window` (a window or a dialog).
  bool UserPressButton(HWND window, int id);
  // An enabled item of the window's system menu; the title bar's minimize
  // and maximize buttons are SC_MINIMIZE and SC_MAXIMIZE here.
  bool UserChooseSystemCommand(HWND window, UINT command);
  // The title bar's close button: SC_CLOSE (for a message box: IDOK when it
  // has an OK button, refused for Yes/No).
  bool UserClose(HWND window);
  // A button of the topmost message box: IDOK, IDYES or IDNO as it offers.
  bool UserAnswerMessageBox(int answer);
  // The user replaces the whole text of edit field `id` of `window` (focus
  // goes there; the parent is told with EN_CHANGE). No length limit.
  bool UserTypeText(HWND window, int id, std::string_view text);
  // The user put the focus on `control` (clicked into a field, for one),
  // without typing.
  bool UserSetFocus(HWND control);
  // A key pressed while `window` (or one of its controls) has the focus.
  bool UserPressKey(HWND window, UserKey key);
  // The user moved the window to x, y (dialog units, as rect()); ends a move
  // started with SC_MOVE.
  bool UserMoveWindow(HWND window, int x, int y);

  // ---- Queries --------------------------------------------------------------
  // The window that takes input now: the topmost message box, else the
  // innermost modal dialog, else the most recently shown top-level window;
  // nullptr when there is none.
  HWND ActiveWindow() const;
  // The topmost open message box, or nullptr.
  HWND TopMessageBox() const;
  // Every live top-level window, dialog and message box, oldest first.
  std::vector<HWND> Windows() const;
  // The live window whose handle_word() is `word`, or nullptr.
  HWND WindowFromHandleWord(WORD word) const;
  // The registered class of that name (without regard to case), or nullptr.
  const WNDCLASS* FindClass(std::string_view name) const;
  // Procedure instances made and not yet freed.
  int LiveProcInstances() const { return live_proc_instances_; }
  // How many modal loops (dialogs and message boxes) are running.
  int ModalDepth() const { return static_cast<int>(modal_stack_.size()); }
  bool InputEnded() const { return input_ended_; }
  SystemCursor cursor() const { return cursor_; }
  HWND capture() const { return capture_; }

 private:
  struct RegisteredClass;

  HWND NewWindow(WindowKind kind);
  HWND NewTemplateWindow(WindowKind kind, const DialogTemplate& dialog, HWND owner,
                         DialogProc dialog_proc);
  void BuildControls(HWND window, const DialogTemplate& dialog);
  void Announce(HWND window);
  void StartDialog(HWND window);
  void SetStandardSystemMenu(HWND window);
  void UpdateSystemMenu(HWND window);
  void SetShowState(HWND window, ShowState state);
  void MarkDestroyed(HWND window);
  void FreeDeadWindows();
  bool NextMessage(MSG& message);
  bool WaitForInput();
  int RunModalLoop(HWND modal, int ended_result);
  void BeginModal(HWND modal, bool& owner_was_enabled);
  void EndModal(HWND modal, bool owner_was_enabled);
  LRESULT CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT ControlProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT DialogManagerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT SystemCommand(HWND window, UINT command);
  void DialogKey(HWND dialog, const MSG& message);
  void MoveFocus(HWND dialog, bool forward);
  void SendCommand(HWND dialog, int id, WORD code);
  bool TakesInput(HWND window) const;
  bool Announced(HWND window) const;
  HWND TopLevelOf(HWND window) const;
  static WORD WordOf(HWND window) { return window == nullptr ? 0 : window->handle_word(); }
  // Tells the views, for a window they have been told of.
  void NotifyWindow(HWND window, const std::function<void(WindowView&)>& event);
  void Notify(const std::function<void(WindowView&)>& event);

  std::vector<std::unique_ptr<RegisteredClass>> classes_;
  std::vector<std::unique_ptr<WindowObject>> windows_;  // live and recently destroyed
  std::vector<HWND> shown_order_;                       // top-level windows, last shown last
  std::vector<HWND> modal_stack_;                       // running dialogs and boxes
  std::deque<MSG> queue_;
  std::vector<WindowView*> views_;
  InputSource* input_ = nullptr;
  std::vector<std::unique_ptr<IconObject>> icons_;
  std::vector<std::unique_ptr<GdiObject>> stock_objects_;
  bool quit_posted_ = false;
  int quit_code_ = 0;
  bool input_ended_ = false;
  int live_proc_instances_ = 0;
  WORD next_handle_word_ = 1;
  SystemCursor cursor_ = SystemCursor::Arrow;
  HWND capture_ = nullptr;
};

// The buttons a message box with these MB_ flags offers, in order: IDOK,
// or IDYES and IDNO.
std::vector<int> MessageBoxButtons(UINT flags);

// The push button that Enter presses in `window` now: in a modal dialog the
// focused push button, else its default push button, else its IDOK button;
// nullptr in other windows (the main window has no dialog keyboard handling)
// and when there is none. A view draws it as the default button.
HWND EnterButtonOf(const WindowObject& window);

// The window system the window calls go to. Without one chosen, a system
// without input (every loop ends at once).
WindowSystem& CurrentWindowSystem();
void UseWindowSystem(WindowSystem* system);

// Restores the previous window system when it goes out of scope.
class ScopedWindowSystem {
 public:
  explicit ScopedWindowSystem(WindowSystem& system);
  ~ScopedWindowSystem();
  ScopedWindowSystem(const ScopedWindowSystem&) = delete;
  ScopedWindowSystem& operator=(const ScopedWindowSystem&) = delete;

 private:
  WindowSystem* previous_;
};
