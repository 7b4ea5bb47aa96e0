// The ten buttons: each reads the setting it needs at the moment it runs
// and starts a program, opens a help file or runs a dialog.
#include "shell/commands.h"

#include <string>
#include <vector>

#include "platform/os/paths.h"
#include "platform/platform.h"
#include "platform/os/profile.h"
#include "platform/os/utf8_cut.h"
#include "platform/os/program_name.h"
#include "platform/window_system/window_calls.h"
#include "shell/about_box.h"
#include "shell/compile_command.h"
#include "shell/config_dialog.h"

namespace {

constexpr int Size = 250;  // capacity of a setting's buffer
// The longest command line a 250-character buffer holds. A longer one is
// refused rather than cut, because a cut path opens the wrong file.
constexpr size_t kLongestCommandLine = 249;

std::string ReadSetting(const char* section, const char* key, const char* default_value) {
  char Buffer[Utf8Capacity(Size)];
  GetPrivateProfileString(section, key, default_value, Buffer, sizeof Buffer, IniName);
  Utf8Cut(Buffer, Size - 1);
  return Buffer;
}

// The whole value, however long: read again into a larger buffer while the
// value comes close to filling it (a cut may stop short of a whole character).
std::string ReadWholeSetting(const char* section, const char* key, const char* default_value) {
  for (size_t capacity = 2 * Size;; capacity *= 2) {
    std::vector<char> buffer(capacity);
    GetPrivateProfileString(section, key, default_value, buffer.data(), static_cast<int>(capacity),
                            IniName);
    std::string value = buffer.data();
    if (value.size() + 8 < capacity) return value;
  }
}

void HelpCompilerButton() {
  std::string Buffer2 = "hcp.exe " + ReadSetting("Help Compiler", "HCP", "");
  StartCommandLine(Buffer2, SW_SHOWMINIMIZED);
}

void QuillmarkHelpButton(HWND hwnd) { WinHelp(hwnd, "quilmk31.hlp", HELP_INDEX, 0); }

// A name longer than the 249 characters that Buffer holds is refused, as a
// command line is: a cut name would open another file.
void ViewHelpButton(HWND hwnd) {
  std::string Buffer = ReadWholeSetting("Help File", "HELP", "");
  if (Buffer.size() > kLongestCommandLine) {
    WriteErrorLine("not shown: the help file name has " + std::to_string(Buffer.size()) +
                   " characters, more than " + std::to_string(kLongestCommandLine) + ": " +
                   Buffer);
    return;
  }
  WinHelp(hwnd, Buffer, HELP_INDEX, 0);
}

void DeskrowHelpButton(HWND hwnd) { WinHelp(hwnd, "qlkshell.hlp", HELP_INDEX, 0); }

// The close request, with its confirmation; only a Yes ends the program.
void ExitButton(HWND hwnd) { SendMessage(hwnd, WM_CLOSE, 0, 0); }

// Always Notepad, on the error file in the current directory; the separator
// is added even after a directory that ends in one.
void ErrorFileButton() {
  std::string ErrBuf = CurrentDirectory();
  std::string Buffer = ReadSetting("Errorlog", "ERR", "");
  std::string Buffer2 = "notepad.exe ";
  Buffer2 += ErrBuf;
  Buffer2 += kDirectorySeparator;
  Buffer2 += Buffer;
  StartCommandLine(Buffer2, SW_SHOWNORMAL);
}

// The stored value is the whole command line; no file name is added. It is
// read whole, so that a line too long for Buffer is refused, not cut.
void TextEditorButton() {
  StartCommandLine(ReadWholeSetting("Text Editor", "EDITOR", "notepad.exe"), SW_SHOWNORMAL);
}

}  // namespace

UINT StartCommandLine(std::string_view command_line, int show) {
  if (command_line.size() > kLongestCommandLine) {
    WriteErrorLine("not started: the command line has " + std::to_string(command_line.size()) +
                   " characters, more than " + std::to_string(kLongestCommandLine) + ": " +
                   std::string(command_line));
    return 0;
  }
  return WinExec(command_line, show);
}

void QLKShell_OnCommand(HWND hwnd, int id, HWND, UINT) {
  switch (id) {
    case IDB_COMPILE_RTF:
      CompileRTF();
      break;
    case IDB_HELP_COMPILER:
      HelpCompilerButton();
      break;
    case IDB_QUILLMARK_HELP:
      QuillmarkHelpButton(hwnd);
      break;
    case IDB_VIEW_HELP:
      ViewHelpButton(hwnd);
      break;
    case IDB_DESKROW_HELP:
      DeskrowHelpButton(hwnd);
      break;
    case IDB_CONFIGURE:
      ShowConfigDialog(hwnd);
      break;
    case IDB_ABOUT:
      ShowAboutBox(hwnd);
      break;
    case IDB_EXIT:
      ExitButton(hwnd);
      break;
    case IDB_ERROR_FILE:
      ErrorFileButton();
      break;
    case IDB_TEXT_EDITOR:
      TextEditorButton();
      break;
    default:
      break;  // not one of the buttons
  }
}
