// The About box: the product's name between two icons, its version, what
// it is, its licence, the folders where the help files are looked for, and OK.
#pragma once

#include "platform/win_types.h"

// Ends the box with 1 for OK and for the dialog's cancel (Esc, Close).
BOOL ABOUTDLGPROC(HWND hDlg, UINT Message, WPARAM wParam, LPARAM lParam);

// Runs the About box owned by `owner`, modal; as the button and the system
// menu both do.
void ShowAboutBox(HWND owner);
