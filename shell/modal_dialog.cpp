#include "shell/modal_dialog.h"

#include "platform/platform.h"
#include "platform/window_system/window_calls.h"

int RunModalDialog(const char* template_name, HWND owner, DialogProc dialog_proc) {
  DialogProc lpProc = MakeProcInstance(dialog_proc, hInstance);
  int result = DialogBox(hInstance, template_name, owner, lpProc);
  FreeProcInstance(lpProc);
  return result;
}
