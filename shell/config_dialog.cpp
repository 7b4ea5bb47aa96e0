#include "shell/config_dialog.h"

#include <cstring>

#include "platform/platform.h"
#include "platform/os/profile.h"
#include "platform/os/utf8_cut.h"
#include "platform/window_system/window_calls.h"
#include "shell/modal_dialog.h"
#include "shell/settings.h"

char DT[Utf8Capacity(10)] = "";
char TXTED[Utf8Capacity(150)] = "";

namespace {

constexpr int Size = 9;      // EdBuf: the source name shown on opening
constexpr int size = 9;      // Buf: the source name taken on OK
constexpr int TedSize = 150; // TED: the editor command line

// Each opening starts from the settings file, not from DT and TXTED.
BOOL ConfigDialog_OnInitDialog(HWND hDlg) {
  char EdBuf[Utf8Capacity(Size)];
  char TED[Utf8Capacity(TedSize)];
  GetPrivateProfileString("Root", "File", "", EdBuf, sizeof EdBuf, IniName);
  GetPrivateProfileString("Text Editor", "Editor", "notepad.exe", TED, sizeof TED, IniName);
  Utf8Cut(EdBuf, Size - 1);
  Utf8Cut(TED, TedSize - 1);
  SetDlgItemText(hDlg, IDC_SOURCE_NAME, EdBuf);
  SetDlgItemText(hDlg, IDC_EDITOR, TED);
  return TRUE;
}

// Takes the first 8 characters of the name and the first 149 of the editor;
// a name of fewer than 2 characters is refused silently and the dialog stays.
BOOL ConfigDialog_OnOK(HWND hDlg) {
  char Buf[Utf8Capacity(size)];
  char TED[Utf8Capacity(TedSize)];
  GetDlgItemText(hDlg, IDC_SOURCE_NAME, Buf, sizeof Buf);
  GetDlgItemText(hDlg, IDC_EDITOR, TED, sizeof TED);
  Utf8Cut(Buf, size - 1);
  Utf8Cut(TED, TedSize - 1);
  if (std::strlen(Buf) < 2) return TRUE;
  std::strcpy(DT, Buf);
  std::strcpy(TXTED, TED);
  WriteIni(DT, TXTED);
  EndDialog(hDlg, 1);
  return TRUE;
}

}  // namespace

BOOL CONFIGDLGPROC(HWND hDlg, UINT Message, WPARAM wParam, LPARAM) {
  switch (Message) {
    case WM_INITDIALOG:
      return ConfigDialog_OnInitDialog(hDlg);
    case WM_COMMAND:
      if (wParam == IDOK) return ConfigDialog_OnOK(hDlg);
      if (wParam == IDCANCEL) {
        EndDialog(hDlg, 2);  // nothing is stored
        return TRUE;
      }
      return FALSE;  // the fields' notifications and any other command
    default:
      return FALSE;
  }
}

void ShowConfigDialog(HWND owner) { RunModalDialog("Config", owner, CONFIGDLGPROC); }
