#include "platform/window_system/window_calls.h"

#include "platform/window_system/window_system.h"

namespace {

WindowSystem& System() { return CurrentWindowSystem(); }

}  // namespace

ATOM RegisterClass(const WNDCLASS* window_class) {
  return window_class == nullptr ? 0 : System().RegisterClass(*window_class);
}
HWND CreateDialog(HINSTANCE instance, std::string_view template_name, HWND owner,
                  DialogProc dialog_proc) {
  return System().CreateDialog(instance, template_name, owner, dialog_proc);
}
BOOL ShowWindow(HWND window, int show) { return System().ShowWindow(window, show); }
BOOL DestroyWindow(HWND window) { return System().DestroyWindow(window); }
BOOL IsWindow(HWND window) { return System().IsWindow(window); }
BOOL EnableWindow(HWND window, BOOL enable) { return System().EnableWindow(window, enable); }
HWND SetFocus(HWND window) { return System().SetFocus(window); }
HWND GetFocus() { return System().GetFocus(); }
BOOL SetWindowText(HWND window, std::string_view text) {
  return System().SetWindowText(window, text);
}
int GetWindowText(HWND window, char* buffer, int capacity) {
  return System().GetWindowText(window, buffer, capacity);
}

WORD HandleWord(HWND window) {
  return System().IsWindow(window) ? window->handle_word() : 0;
}
HWND HandleFromWord(WORD word) { return System().WindowFromHandleWord(word); }

BOOL GetMessage(MSG* message, HWND filter, UINT first, UINT last) {
  return System().GetMessage(message, filter, first, last);
}
BOOL TranslateMessage(const MSG* message) { return System().TranslateMessage(message); }
LRESULT DispatchMessage(const MSG* message) { return System().DispatchMessage(message); }
BOOL IsDialogMessage(HWND dialog, MSG* message) {
  return System().IsDialogMessage(dialog, message);
}
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return System().PostMessage(window, message, wParam, lParam);
}
void PostQuitMessage(int exit_code) { System().PostQuitMessage(exit_code); }
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return System().SendMessage(window, message, wParam, lParam);
}
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return System().DefWindowProc(window, message, wParam, lParam);
}

HMENU GetSystemMenu(HWND window, BOOL revert) { return System().GetSystemMenu(window, revert); }
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  return System().DeleteMenu(menu, position, flags);
}
BOOL AppendMenu(HMENU menu, UINT flags, UINT id, const char* text) {
  return System().AppendMenu(menu, flags, id, text);
}

DialogProc MakeProcInstance(DialogProc proc, HINSTANCE instance) {
  return System().MakeProcInstance(proc, instance);
}
void FreeProcInstance(DialogProc proc) { System().FreeProcInstance(proc); }
int DialogBox(HINSTANCE instance, std::string_view template_name, HWND owner,
              DialogProc dialog_proc) {
  return System().DialogBox(instance, template_name, owner, dialog_proc);
}
BOOL EndDialog(HWND dialog, int result) { return System().EndDialog(dialog, result); }
HWND GetDlgItem(HWND dialog, int id) { return System().GetDlgItem(dialog, id); }
BOOL SetDlgItemText(HWND dialog, int id, std::string_view text) {
  return System().SetDlgItemText(dialog, id, text);
}
int GetDlgItemText(HWND dialog, int id, char* buffer, int capacity) {
  return System().GetDlgItemText(dialog, id, buffer, capacity);
}

HICON LoadIcon(HINSTANCE instance, std::string_view name) {
  return System().LoadIcon(instance, name);
}
HGDIOBJ GetStockObject(int object) { return System().GetStockObject(object); }
