#include "platform/window_system/window_system_platform.h"

WindowSystemPlatform::WindowSystemPlatform(WindowSystem& system, Platform* programs)
    : system_(system), programs_(programs) {}

int WindowSystemPlatform::MessageBox(HWND owner, std::string_view text, std::string_view caption,
                                     UINT flags, std::string_view) {
  return system_.RunMessageBox(owner, text, caption, flags);
}

SystemCursor WindowSystemPlatform::ShapeOf(HCURSOR cursor) {
  return cursor != nullptr && cursor == Platform::LoadCursor(nullptr, IDC_WAIT) ? IDC_WAIT
                                                                                 : IDC_ARROW;
}

HCURSOR WindowSystemPlatform::SetCursor(HCURSOR cursor) {
  HCURSOR previous = programs_ ? programs_->SetCursor(cursor) : Platform::SetCursor(cursor);
  system_.NoteCursor(ShapeOf(cursor));
  return previous;
}

HWND WindowSystemPlatform::SetCapture(HWND window) {
  HWND previous = programs_ ? programs_->SetCapture(window) : Platform::SetCapture(window);
  system_.NoteCapture(window);
  return previous;
}

BOOL WindowSystemPlatform::ReleaseCapture() {
  BOOL released = programs_ ? programs_->ReleaseCapture() : Platform::ReleaseCapture();
  system_.NoteCapture(nullptr);
  return released;
}

UINT WindowSystemPlatform::WinExec(std::string_view command_line, int show) {
  return programs_ ? programs_->WinExec(command_line, show) : Platform::WinExec(command_line, show);
}

BOOL WindowSystemPlatform::WinHelp(HWND owner, std::string_view help_file, UINT command,
                                   unsigned long data) {
  return programs_ ? programs_->WinHelp(owner, help_file, command, data)
                   : Platform::WinHelp(owner, help_file, command, data);
}
