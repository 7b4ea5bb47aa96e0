#include "shell/about_box.h"

#include <string>

#include "platform/os/process.h"
#include "platform/window_system/window_calls.h"
#include "resources/dialog_templates.h"
#include "shell/modal_dialog.h"

namespace {

std::string HelpFolderLines() {
  std::string lines;
  for (const std::string& folder : HelpFileFolders()) {
    if (!lines.empty()) lines += '\n';
    lines += folder;
  }
  return lines;
}

}  // namespace

BOOL ABOUTDLGPROC(HWND hDlg, UINT Message, WPARAM wParam, LPARAM) {
  switch (Message) {
    case WM_INITDIALOG:
      SetDlgItemText(hDlg, kAboutHelpFolders, HelpFolderLines());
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
