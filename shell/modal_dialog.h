// Running one of the shell's dialogs, modal, from its template.
#pragma once

#include "platform/win_types.h"

// Runs the dialog made from template `template_name`, owned by `owner`, with
// a procedure instance of `dialog_proc` that is freed when the dialog ends.
// Returns DialogBox's result.
int RunModalDialog(const char* template_name, HWND owner, DialogProc dialog_proc);
