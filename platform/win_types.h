// The handles, flags and constants through which the compiler and the shell
// window talk to the platform. The numbers are those the original platform
// used, because stored files and command ids carry them.
#pragma once

#include <cstdint>

struct WindowObject;  // defined by the window system in use
struct CursorObject;

using HWND = WindowObject*;
using HCURSOR = CursorObject*;
using HINSTANCE = void*;
using BOOL = int;
using UINT = unsigned int;
using WPARAM = unsigned int;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;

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
