#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/os/process.h"
#include "platform/os/terminal_platform.h"
#include "resources/string_table.h"

namespace {

Platform* g_platform = nullptr;

// Cursor handles are tokens: nothing draws them outside a desktop.
CursorObject* CursorToken(SystemCursor cursor) {
  static char tokens[2];
  return reinterpret_cast<CursorObject*>(&tokens[cursor == SystemCursor::Wait ? 1 : 0]);
}

}  // namespace

HCURSOR Platform::LoadCursor(HINSTANCE, SystemCursor cursor) { return CursorToken(cursor); }

HCURSOR Platform::SetCursor(HCURSOR cursor) { return std::exchange(current_cursor_, cursor); }

HWND Platform::SetCapture(HWND window) { return std::exchange(capture_, window); }

BOOL Platform::ReleaseCapture() {
  capture_ = nullptr;
  return TRUE;
}

UINT Platform::WinExec(std::string_view command_line, int show) {
  return StartProgram(command_line, show);
}

BOOL Platform::WinHelp(HWND, std::string_view help_file, UINT command, unsigned long) {
  return ShowHelpFile(help_file, command);
}

Platform& CurrentPlatform() {
  if (g_platform == nullptr) {
    static TerminalPlatform terminal;
    g_platform = &terminal;
  }
  return *g_platform;
}

void UsePlatform(Platform* platform) { g_platform = platform; }

ScopedPlatform::ScopedPlatform(Platform& platform) : previous_(g_platform) { g_platform = &platform; }

ScopedPlatform::~ScopedPlatform() { g_platform = previous_; }

int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags,
               std::string_view subject) {
  return CurrentPlatform().MessageBox(owner, text, caption, flags, subject);
}

HCURSOR LoadCursor(HINSTANCE instance, SystemCursor cursor) {
  return CurrentPlatform().LoadCursor(instance, cursor);
}
HCURSOR SetCursor(HCURSOR cursor) { return CurrentPlatform().SetCursor(cursor); }
HWND SetCapture(HWND window) { return CurrentPlatform().SetCapture(window); }
BOOL ReleaseCapture() { return CurrentPlatform().ReleaseCapture(); }
UINT WinExec(std::string_view command_line, int show) {
  return CurrentPlatform().WinExec(command_line, show);
}
BOOL WinHelp(HWND owner, std::string_view help_file, UINT command, unsigned long data) {
  return CurrentPlatform().WinHelp(owner, help_file, command, data);
}

int LoadString(HINSTANCE, UINT id, char* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  std::string_view text = StringTableEntry(id);
  size_t count = std::min(text.size(), static_cast<size_t>(capacity - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

HINSTANCE hInstance = nullptr;
HWND MainWindow = nullptr;
