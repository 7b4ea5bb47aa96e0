// A platform for tests: it shows nothing, records every call in order, and
// answers message boxes from a queue of answers.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

class RecordingPlatform : public Platform {
 public:
  struct Message {
    HWND owner;
    std::string text;
    std::string caption;
    UINT flags;
    std::string subject;
  };
  struct Exec {
    std::string command_line;
    int show;
  };
  struct Help {
    HWND owner;
    std::string file;
    UINT command;
  };

  int MessageBox(HWND owner, std::string_view text, std::string_view caption, UINT flags,
                 std::string_view subject) override;
  HCURSOR SetCursor(HCURSOR cursor) override;
  HWND SetCapture(HWND window) override;
  BOOL ReleaseCapture() override;
  UINT WinExec(std::string_view command_line, int show) override;
  BOOL WinHelp(HWND owner, std::string_view help_file, UINT command, unsigned long data) override;

  // The string-table ids of the texts shown, in order (0 for a text that is
  // not in the table).
  std::vector<unsigned> Codes() const;

  // Every call in order, one word each: "message", "cursor", "capture",
  // "release", "exec", "help".
  std::vector<std::string> calls;
  std::vector<Message> messages;
  std::vector<Exec> execs;
  std::vector<Help> helps;
  std::deque<int> answers;  // taken by each message box; IDOK or IDYES when empty
  HCURSOR cursor() const { return current_cursor_; }
  HWND capture() const { return capture_; }
};
