#include "platform/window_system/recording_platform.h"

#include "resources/string_table.h"

int RecordingPlatform::MessageBox(HWND owner, std::string_view text, std::string_view caption,
                                  UINT flags, std::string_view subject) {
  calls.push_back("message");
  messages.push_back({owner, std::string(text), std::string(caption), flags, std::string(subject)});
  if (!answers.empty()) {
    int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  return (flags & MB_BUTTONMASK) == MB_YESNO ? IDYES : IDOK;
}

HCURSOR RecordingPlatform::SetCursor(HCURSOR cursor) {
  calls.push_back("cursor");
  return Platform::SetCursor(cursor);
}

HWND RecordingPlatform::SetCapture(HWND window) {
  calls.push_back("capture");
  return Platform::SetCapture(window);
}

BOOL RecordingPlatform::ReleaseCapture() {
  calls.push_back("release");
  return Platform::ReleaseCapture();
}

UINT RecordingPlatform::WinExec(std::string_view command_line, int show) {
  calls.push_back("exec");
  execs.push_back({std::string(command_line), show});
  return 33;
}

BOOL RecordingPlatform::WinHelp(HWND owner, std::string_view help_file, UINT command,
                                unsigned long) {
  calls.push_back("help");
  helps.push_back({owner, std::string(help_file), command});
  return TRUE;
}

std::vector<unsigned> RecordingPlatform::Codes() const {
  std::vector<unsigned> codes;
  for (const Message& message : messages) {
    unsigned code = 0;
    for (unsigned id = 1; id < 64 && code == 0; ++id) {
      if (!StringTableEntry(id).empty() && StringTableEntry(id) == message.text) code = id;
    }
    codes.push_back(code);
  }
  return codes;
}
