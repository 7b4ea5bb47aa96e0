// The window calls of the program, as free functions in the original
// platform's names and shapes. Each goes to the current WindowSystem (see
// platform/window_system.h, which states the rules they follow).
#pragma once

#include <string_view>

#include "platform/win_types.h"
#include "platform/window_system/window_class.h"

// Window classes and windows made from dialog templates.
ATOM RegisterClass(const WNDCLASS* window_class);
HWND CreateDialog(HINSTANCE instance, std::string_view template_name, HWND owner,
                  DialogProc dialog_proc);
BOOL ShowWindow(HWND window, int show);
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);
HWND SetFocus(HWND window);
HWND GetFocus();
BOOL SetWindowText(HWND window, std::string_view text);
int GetWindowText(HWND window, char* buffer, int capacity);

// The 16-bit stand-in of a window in a message (the low word of a
// WM_COMMAND's lParam), and the window it stands for (nullptr for 0 or a
// dead window).
WORD HandleWord(HWND window);
HWND HandleFromWord(WORD word);

// The message queue. GetMessage takes no filter: `filter`, `first` and
// `last` must be 0.
BOOL GetMessage(MSG* message, HWND filter, UINT first, UINT last);
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessage(const MSG* message);
BOOL IsDialogMessage(HWND dialog, MSG* message);
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exit_code);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The system menu.
HMENU GetSystemMenu(HWND window, BOOL revert);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL AppendMenu(HMENU menu, UINT flags, UINT id, const char* text);

// Modal dialogs and their items. A procedure instance is the procedure
// itself on this platform; the model counts them so that a missing
// FreeProcInstance shows.
DialogProc MakeProcInstance(DialogProc proc, HINSTANCE instance);
void FreeProcInstance(DialogProc proc);
int DialogBox(HINSTANCE instance, std::string_view template_name, HWND owner,
              DialogProc dialog_proc);
BOOL EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int id);
BOOL SetDlgItemText(HWND dialog, int id, std::string_view text);
// Copies at most capacity - 1 characters of the item's text and terminates
// them; returns the number copied.
int GetDlgItemText(HWND dialog, int id, char* buffer, int capacity);

// Resources and stock objects.
HICON LoadIcon(HINSTANCE instance, std::string_view name);
HGDIOBJ GetStockObject(int object);
