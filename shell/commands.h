// The ten buttons of the main window.
#pragma once

#include <string_view>

#include "platform/win_types.h"

// The button ids.
inline constexpr int IDB_COMPILE_RTF = 1100;
inline constexpr int IDB_HELP_COMPILER = 1101;
inline constexpr int IDB_QUILLMARK_HELP = 1102;
inline constexpr int IDB_VIEW_HELP = 1103;
inline constexpr int IDB_DESKROW_HELP = 1104;
inline constexpr int IDB_CONFIGURE = 1105;
inline constexpr int IDB_ABOUT = 1106;
inline constexpr int IDB_EXIT = 1107;
inline constexpr int IDB_ERROR_FILE = 1108;
inline constexpr int IDB_TEXT_EDITOR = 1109;

// Carries out button `id` of the main window `hwnd`; ids outside 1100 to
// 1109 do nothing. `hwndCtl` and `codeNotify` are not looked at.
void QLKShell_OnCommand(HWND hwnd, int id, HWND hwndCtl, UINT codeNotify);

// Starts `command_line` with `show`, unless it is longer than the 249
// characters a command line may have: then it says so on standard error
// and starts nothing. Returns WinExec's result, or 0 when refused.
UINT StartCommandLine(std::string_view command_line, int show);
