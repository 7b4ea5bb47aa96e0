#include "shell/compile_command.h"

#include "compiler/build_driver.h"
#include "compiler/messages.h"
#include "platform/os/profile.h"
#include "resources/string_table.h"
#include "shell/settings.h"

int CompileRTF() {
  constexpr int Size = 250;
  char Buffer[Size];
  GetPrivateProfileString("Quillmark", "QLK", "", Buffer, Size, IniName);
  int result = MakeHelp(Buffer);
  if (result == 1) {
    Start = IDS_SUCCESS;
    Title = IDS_CAPTION;
    InfoBox(Start, Title);
  } else {
    Start = IDS_CONFIGURE_FIRST;
    Title = IDS_CAPTION;
    ErrorMessage(Start, Title);
  }
  return result;
}
