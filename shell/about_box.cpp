#include "shell/about_box.h"

#include "platform/platform.h"
#include "platform/window_calls.h"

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

void ShowAboutBox(HWND owner) {
  DialogProc lpProcAbout = MakeProcInstance(ABOUTDLGPROC, hInstance);
  DialogBox(hInstance, "About", owner, lpProcAbout);
  FreeProcInstance(lpProcAbout);
}
