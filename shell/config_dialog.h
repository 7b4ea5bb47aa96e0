// The configuration dialog: the source base name and the editor's command
// line, stored in the settings file when confirmed.
#pragma once

#include "platform/os/utf8_cut.h"
#include "platform/win_types.h"

// The field ids.
inline constexpr int IDC_SOURCE_NAME = 101;
inline constexpr int IDC_EDITOR = 102;

// The last accepted source base name (8 characters at most) and editor
// command line (149 at most), in UTF-8; empty until the dialog is first
// confirmed.
extern char DT[Utf8Capacity(10)];
extern char TXTED[Utf8Capacity(150)];

BOOL CONFIGDLGPROC(HWND hDlg, UINT Message, WPARAM wParam, LPARAM lParam);

// Runs the configuration dialog owned by `owner`, modal.
void ShowConfigDialog(HWND owner);
