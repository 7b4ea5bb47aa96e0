// The style bits of windows and controls, as dialog templates store them.
// The numbers are those of the original platform, so that templates written
// for it keep their meaning.
#pragma once

#include <cstdint>

using StyleBits = std::uint32_t;

// Window styles.
inline constexpr StyleBits WS_OVERLAPPED = 0x00000000;
inline constexpr StyleBits WS_POPUP = 0x80000000;
inline constexpr StyleBits WS_CHILD = 0x40000000;
inline constexpr StyleBits WS_MINIMIZE = 0x20000000;
inline constexpr StyleBits WS_VISIBLE = 0x10000000;
inline constexpr StyleBits WS_DISABLED = 0x08000000;
inline constexpr StyleBits WS_MAXIMIZE = 0x01000000;
inline constexpr StyleBits WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
inline constexpr StyleBits WS_BORDER = 0x00800000;
inline constexpr StyleBits WS_DLGFRAME = 0x00400000;
inline constexpr StyleBits WS_VSCROLL = 0x00200000;
inline constexpr StyleBits WS_HSCROLL = 0x00100000;
inline constexpr StyleBits WS_SYSMENU = 0x00080000;
inline constexpr StyleBits WS_THICKFRAME = 0x00040000;
// The same two bits mean a group start and a tab stop on a control, and the
// minimize and maximize buttons on a top-level window.
inline constexpr StyleBits WS_GROUP = 0x00020000;
inline constexpr StyleBits WS_TABSTOP = 0x00010000;
inline constexpr StyleBits WS_MINIMIZEBOX = 0x00020000;
inline constexpr StyleBits WS_MAXIMIZEBOX = 0x00010000;

// Dialog styles.
inline constexpr StyleBits DS_ABSALIGN = 0x0001;
inline constexpr StyleBits DS_SYSMODAL = 0x0002;
inline constexpr StyleBits DS_LOCALEDIT = 0x0020;
inline constexpr StyleBits DS_SETFONT = 0x0040;
inline constexpr StyleBits DS_MODALFRAME = 0x0080;

// Button styles.
inline constexpr StyleBits BS_PUSHBUTTON = 0x0000;
inline constexpr StyleBits BS_DEFPUSHBUTTON = 0x0001;
inline constexpr StyleBits BS_TYPEMASK = 0x000F;

// Edit field styles.
inline constexpr StyleBits ES_LEFT = 0x0000;
inline constexpr StyleBits ES_UPPERCASE = 0x0008;
inline constexpr StyleBits ES_LOWERCASE = 0x0010;
inline constexpr StyleBits ES_AUTOHSCROLL = 0x0080;

// Static control styles.
inline constexpr StyleBits SS_LEFT = 0x0000;
inline constexpr StyleBits SS_CENTER = 0x0001;
inline constexpr StyleBits SS_RIGHT = 0x0002;
inline constexpr StyleBits SS_ICON = 0x0003;
inline constexpr StyleBits SS_BLACKRECT = 0x0004;
inline constexpr StyleBits SS_GRAYRECT = 0x0005;
inline constexpr StyleBits SS_WHITERECT = 0x0006;
inline constexpr StyleBits SS_TYPEMASK = 0x000F;
