// The program's start and its main window: a window of class "QLKShell"
// made from the template of the same name, ten buttons, three added items
// in the system menu, a confirmation before closing, and the release of the
// help files when it is destroyed.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

// The class name and the main window's template name.
extern const char szAppName[9];
// How often the system menu was edited; the edit is made only while it is 0.
extern std::int16_t s;

// The system-menu commands the main window adds.
inline constexpr UINT IDM_QUILLMARK_HELP = 1200;
inline constexpr UINT IDM_DESKROW_HELP = 1201;
inline constexpr UINT IDM_ABOUT = 1203;

// The program's entry: registers the class (first copy only), creates the
// main window, runs the message loop. Returns the quit message's code.
int WINMAIN(HINSTANCE hInst, HINSTANCE hPrevInstance, const char* lpszCmdParam, int nCmdShow);
// Registers the class "QLKShell"; RegisterClass's result.
ATOM Register(HINSTANCE hInst);
// Creates and shows the main window and greets the user; 0 on failure.
HWND Create(HINSTANCE hInst, int nCmdShow);

LRESULT WNDPROC(HWND hwnd, UINT Message, WPARAM wParam, LPARAM lParam);
BOOL QLKShell_OnCreate(HWND hwnd, const void* lpCreateStruct);
void QLKShell_OnClose(HWND hwnd);
void QLKShell_OnDestroy(HWND hwnd);
