// The handles, flags and constants through which the compiler and the shell
// window talk to the platform. The numbers are those the original platform
// used, because stored files and command ids carry them.
#pragma once

#include <cstdint>

struct WindowObject;  // defined by the window system in use
struct CursorObject;

struct MenuObject;    // a window's system menu, defined by the window system
struct IconObject;    // an icon resource loaded by the window system
struct GdiObject;     // a stock drawing object (brushes)

using HWND = WindowObject*;
using HCURSOR = CursorObject*;
using HINSTANCE = void*;
using HMENU = MenuObject*;
using HICON = IconObject*;
using HGDIOBJ = GdiObject*;
using HBRUSH = GdiObject*;
using BOOL = int;
using UINT = unsigned int;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using ATOM = std::uint16_t;
using WPARAM = unsigned int;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;

// A window procedure and a dialog procedure. (The names WNDPROC and DLGPROC
// are left free: the shell's own window procedure is called WNDPROC.)
using WindowProc = LRESULT (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
using DialogProc = BOOL (*)(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// One message of a message queue.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

constexpr WORD LOWORD(std::uint32_t value) { return static_cast<WORD>(value & 0xFFFF); }
constexpr WORD HIWORD(std::uint32_t value) { return static_cast<WORD>((value >> 16) & 0xFFFF); }
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
  return static_cast<LPARAM>(static_cast<std::uint32_t>(low) | (static_cast<std::uint32_t>(high) << 16));
}

inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;

// Message box styles and results.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_YESNO = 0x0004;
inline constexpr UINT MB_ICONSTOP = 0x0010;
inline constexpr UINT MB_ICONQUESTION = 0x0020;
inline constexpr UINT MB_ICONINFORMATION = 0x0040;
inline constexpr UINT MB_BUTTONMASK = 0x000F;
inline constexpr UINT MB_ICONMASK = 0x00F0;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// System cursors.
enum class SystemCursor { Arrow, Wait };
inline constexpr SystemCursor IDC_ARROW = SystemCursor::Arrow;
inline constexpr SystemCursor IDC_WAIT = SystemCursor::Wait;

// Show states of a started program or a window.
inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOWMINIMIZED = 2;

// Help viewer commands.
inline constexpr UINT HELP_QUIT = 2;
inline constexpr UINT HELP_INDEX = 3;
inline constexpr int SW_SHOWMAXIMIZED = 3;
inline constexpr int SW_SHOWNOACTIVATE = 4;
inline constexpr int SW_SHOW = 5;
inline constexpr int SW_MINIMIZE = 6;
inline constexpr int SW_SHOWMINNOACTIVE = 7;
inline constexpr int SW_SHOWNA = 8;
inline constexpr int SW_RESTORE = 9;

// Window messages.
inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_QUIT = 0x0012;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_CHAR = 0x0102;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
// A click on a push button, as the mouse or the desktop delivers it; the
// button answers by sending WM_COMMAND with BN_CLICKED to its parent.
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr UINT WM_USER = 0x0400;

// Notification codes in the high word of a WM_COMMAND's lParam.
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD EN_CHANGE = 0x0300;

// Virtual keys (the wParam of WM_KEYDOWN). The lParam of a WM_KEYDOWN
// carries KEY_SHIFT_DOWN when Shift was held.
inline constexpr WPARAM VK_TAB = 0x09;
inline constexpr WPARAM VK_RETURN = 0x0D;
inline constexpr WPARAM VK_ESCAPE = 0x1B;
inline constexpr LPARAM KEY_SHIFT_DOWN = 0x00010000;

// System commands (the wParam of WM_SYSCOMMAND).
inline constexpr UINT SC_SIZE = 0xF000;
inline constexpr UINT SC_MOVE = 0xF010;
inline constexpr UINT SC_MINIMIZE = 0xF020;
inline constexpr UINT SC_MAXIMIZE = 0xF030;
inline constexpr UINT SC_CLOSE = 0xF060;
inline constexpr UINT SC_RESTORE = 0xF120;
inline constexpr UINT SC_TASKLIST = 0xF130;

// Menu item flags.
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// Window class styles and the room a window made from a dialog template needs.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;
inline constexpr int DLGWINDOWEXTRA = 30;

// Stock objects.
inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
