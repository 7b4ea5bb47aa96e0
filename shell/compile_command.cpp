#include "shell/compile_command.h"

#include "compiler/build_driver.h"
#include "compiler/messages.h"
#include "platform/os/profile.h"
#include "platform/os/utf8_cut.h"
#include "resources/string_table.h"
#include "shell/settings.h"

int CompileRTF() {
  constexpr int Size = 250;
  char Buffer[Utf8Capacity(Size)];
  GetPrivateProfileString("Quillmark", "QLK", "", Buffer, sizeof Buffer, IniName);
  Utf8Cut(Buffer, Size - 1);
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
