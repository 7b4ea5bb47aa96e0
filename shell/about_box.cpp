#include "shell/about_box.h"

#include "platform/window_system/window_calls.h"
#include "shell/modal_dialog.h"

BOOL ABOUTDLGPROC(HWND hDlg, UINT Message, WPARAM wParam, LPARAM) {
  switch (Message) {
    case WM_INITDIALOG:
      return TRUE;  // the focus goes to the OK button
    case WM_COMMAND:
      if (wParam == IDOK || wParam == IDCANCEL) {
        EndDialog(hDlg, 1);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

void ShowAboutBox(HWND owner) { RunModalDialog("About", owner, ABOUTDLGPROC); }
