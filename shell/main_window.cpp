// Start-up, the window class, the main window's procedure and its handlers
// for creation, closing and destruction.
#include "shell/main_window.h"

#include "platform/platform.h"
#include "platform/os/profile.h"
#include "platform/os/utf8_cut.h"
#include "platform/window_system/window_calls.h"
#include "shell/about_box.h"
#include "shell/commands.h"

const char szAppName[9] = "QLKShell";
std::int16_t s = 0;

namespace {

constexpr char kCaption[] = "Quillmark v3.1";
constexpr char kWelcome[] =
    "WELCOME!\n\nRemember...\n\nQUILMK31.HLP and QLKSHELL.HLP,\nas well as the Help Compiler and "
    "the\nHelp Compiler error code file, must be in\nthe same directory as Quillmark v3.1\nor in "
    "the Windows directory in order\nto be accessed from the Deskrow.";
constexpr char kQuitQuestion[] = "Are you sure you want to quit?";

// The three items the system menu gains, in the order they are appended.
struct AddedItem {
  UINT id;
  const char* text;
};
constexpr AddedItem kAddedItems[] = {
    {IDM_DESKROW_HELP, "&Deskrow Help"},
    {IDM_QUILLMARK_HELP, "Quill&mark v3.1 Help"},
    {IDM_ABOUT, "&About..."},
};

// The added system-menu commands; the others get the default processing.
// The command is compared whole: the low four bits are not masked off.
LRESULT QLKShell_OnSysCommand(HWND hwnd, WPARAM wParam, LPARAM lParam) {
  switch (wParam) {
    case IDM_QUILLMARK_HELP:
      WinHelp(hwnd, "quilmk31.hlp", HELP_INDEX, 0);
      return 0;
    case IDM_DESKROW_HELP:
      WinHelp(hwnd, "qlkshell.hlp", HELP_INDEX, 0);
      return 0;
    case IDM_ABOUT:
      ShowAboutBox(hwnd);
      return 0;
    default:
      return DefWindowProc(hwnd, WM_SYSCOMMAND, wParam, lParam);
  }
}

}  // namespace

int WINMAIN(HINSTANCE hInst, HINSTANCE hPrevInstance, const char*, int nCmdShow) {
  // A further copy uses the class the first copy registered.
  if (hPrevInstance == nullptr && Register(hInst) == 0) return 0;
  MainWindow = Create(hInst, nCmdShow);
  if (MainWindow == nullptr) return 0;
  // No IsDialogMessage here: Tab and the arrows do not move between buttons.
  MSG Msg;
  while (GetMessage(&Msg, nullptr, 0, 0)) {
    TranslateMessage(&Msg);
    DispatchMessage(&Msg);
  }
  return static_cast<int>(Msg.wParam);
}

ATOM Register(HINSTANCE hInst) {
  WNDCLASS WndClass;
  WndClass.style = CS_HREDRAW | CS_VREDRAW;
  WndClass.lpfnWndProc = WNDPROC;
  WndClass.cbClsExtra = 0;
  WndClass.cbWndExtra = DLGWINDOWEXTRA;
  WndClass.hInstance = hInst;
  WndClass.hIcon = LoadIcon(hInst, "qlk25k");
  WndClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  WndClass.hbrBackground = GetStockObject(BLACK_BRUSH);
  WndClass.lpszMenuName = nullptr;
  WndClass.lpszClassName = szAppName;
  return RegisterClass(&WndClass);
}

HWND Create(HINSTANCE hInst, int nCmdShow) {
  hInstance = hInst;
  // The template names the class, so the window's messages go to WNDPROC.
  HWND hwnd = CreateDialog(hInst, szAppName, nullptr, nullptr);
  if (hwnd == nullptr) return nullptr;
  // Always the normal state, also when the program was started minimised.
  nCmdShow = SW_SHOWNORMAL;
  ShowWindow(hwnd, nCmdShow);
  MessageBox(hwnd, kWelcome, kCaption, MB_ICONINFORMATION);
  return hwnd;
}

LRESULT WNDPROC(HWND hwnd, UINT Message, WPARAM wParam, LPARAM lParam) {
  switch (Message) {
    case WM_CREATE:
      // The model passes no creation record; the handler does not use one.
      return QLKShell_OnCreate(hwnd, nullptr) ? 0 : -1;
    case WM_DESTROY:
      QLKShell_OnDestroy(hwnd);
      return 0;
    case WM_CLOSE:
      QLKShell_OnClose(hwnd);
      return 0;
    case WM_COMMAND:
      QLKShell_OnCommand(hwnd, static_cast<std::int16_t>(LOWORD(wParam)),
                         HandleFromWord(LOWORD(static_cast<std::uint32_t>(lParam))),
                         HIWORD(static_cast<std::uint32_t>(lParam)));
      return 0;
    case WM_SYSCOMMAND:
      return QLKShell_OnSysCommand(hwnd, wParam, lParam);
    default:
      return DefWindowProc(hwnd, Message, wParam, lParam);
  }
}

// Removes the item at position 4 (Maximize) and adds a separator and the
// three items, once per run.
BOOL QLKShell_OnCreate(HWND hwnd, const void*) {
  if (s != 0) return TRUE;
  HMENU SysMenu = GetSystemMenu(hwnd, FALSE);
  DeleteMenu(SysMenu, 4, MF_BYPOSITION);
  AppendMenu(SysMenu, MF_SEPARATOR, 0, nullptr);
  for (const AddedItem& item : kAddedItems) AppendMenu(SysMenu, MF_STRING, item.id, item.text);
  ++s;
  return TRUE;
}

void QLKShell_OnClose(HWND hwnd) {
  if (MessageBox(hwnd, kQuitQuestion, kCaption, MB_YESNO | MB_ICONQUESTION) == IDYES) {
    DestroyWindow(hwnd);
  }
}

// Tells the help viewer to release the files the program may have opened,
// then ends the message loop.
void QLKShell_OnDestroy(HWND hwnd) {
  constexpr int Size = 150;
  char Buffer[Utf8Capacity(Size)];
  GetPrivateProfileString("Help File", "HELP", "", Buffer, sizeof Buffer, IniName);
  Utf8Cut(Buffer, Size - 1);
  WinHelp(hwnd, Buffer, HELP_QUIT, 0);
  WinHelp(hwnd, "quilmk31.hlp", HELP_QUIT, 0);
  WinHelp(hwnd, "qlkshell.hlp", HELP_QUIT, 0);
  PostQuitMessage(0);
}
