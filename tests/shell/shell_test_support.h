// The fixture of the shell window's tests: the program runs in its own
// folder on a fresh window model, the user's input comes from a script, and
// message boxes, started programs and help calls are written down in order
// in `platform` (a RecordingPlatform: nothing is really started).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/os/profile.h"
#include "platform/window_system/scripted_input.h"
#include "platform/window_system/window_system.h"
#include "platform/window_system/window_system_platform.h"
#include "shell/config_dialog.h"
#include "shell/main_window.h"
#include "tests/platform/window_system/window_test_support.h"
#include "tests/support/test_folder.h"

// Writes each message box into the recording platform, as its own
// MessageBox would: "message" in calls, the box in messages.
class MessageRecorder : public WindowView {
 public:
  explicit MessageRecorder(RecordingPlatform& platform) : platform_(platform) {}
  void MessageBoxOpened(HWND box) override {
    platform_.calls.push_back("message");
    platform_.messages.push_back({box->owner(), box->text(), box->caption(), box->box_flags(), ""});
  }

 private:
  RecordingPlatform& platform_;
};

inline constexpr char kWelcomeText[] =
    "WELCOME!\n\nRemember...\n\nQUILMK31.HLP and QLKSHELL.HLP,\nas well as the Help Compiler and the\n"
    "Help Compiler error code file, must be in\nthe same directory as Quillmark v3.1\nor in the "
    "Windows directory in order\nto be accessed from the Deskrow.";
inline constexpr char kQuitText[] = "Are you sure you want to quit?";

class ShellTest : public FolderTest {
 protected:
  ShellTest() {
    ResetGlobals();
    system.SetInputSource(&script);
    system.AddView(&view);
    system.AddView(&recorder);
  }
  ~ShellTest() override { ResetGlobals(); }

  static void ResetGlobals() {
    s = 0;
    MainWindow = nullptr;
    hInstance = nullptr;
    DT[0] = '\0';
    TXTED[0] = '\0';
  }

  // The program's instance: any token will do.
  static HINSTANCE Instance() {
    static char token;
    return &token;
  }

  // Runs the program to its end; the script must carry it there.
  int Run(int show = SW_SHOWNORMAL) { return WINMAIN(Instance(), nullptr, "", show); }

  // The welcome message's OK.
  ScriptedInput& Welcome() { return script.Answer(IDOK); }
  // Exit, and Yes to the question.
  ScriptedInput& ExitYes() { return script.Press(1107).Answer(IDYES); }

  void SetSetting(const char* section, const char* key, const std::string& value) {
    ASSERT_TRUE(WritePrivateProfileString(section, key, value, IniName));
  }
  std::string Setting(const char* section, const char* key) {
    char buffer[400];
    GetPrivateProfileString(section, key, "<missing>", buffer, sizeof buffer, IniName);
    return buffer;
  }
  bool SettingsFileExists() { return FileExists(ProfilePath(IniName)); }

  // The first line of each message box's text, in order.
  std::vector<std::string> MessageLines() const {
    std::vector<std::string> lines;
    for (const auto& message : platform.messages) {
      lines.push_back(message.text.substr(0, message.text.find('\n')));
    }
    return lines;
  }

  WindowSystem system;
  ScriptedInput script{[](const std::string& failure) { ADD_FAILURE() << failure; }};
  RecordingView view;
  MessageRecorder recorder{platform};
  ScopedWindowSystem use_system{system};
  WindowSystemPlatform desktop{system, &platform};
  ScopedPlatform use_desktop{desktop};
};
