#include "platform/window_system/scripted_input.h"

#include <utility>

#include "platform/window_system/window_system.h"

namespace {

// The window that takes input, for failure messages.
std::string Describe(const WindowSystem& system) {
  HWND active = system.ActiveWindow();
  if (active == nullptr) return "no window";
  if (active->kind() == WindowKind::MessageBox) {
    std::string text = active->text();
    return "message box \"" + text.substr(0, text.find('\n')) + "\"";
  }
  return "window \"" + active->caption() + "\"";
}

}  // namespace

ScriptedInput::ScriptedInput(FailureHandler on_failure) : on_failure_(std::move(on_failure)) {}

ScriptedInput& ScriptedInput::Do(std::string description, Action action) {
  steps_.push_back({std::move(description), std::move(action)});
  return *this;
}

ScriptedInput& ScriptedInput::Press(int button_id) {
  return Do("press button " + std::to_string(button_id), [button_id](WindowSystem& system) {
    return system.UserPressButton(system.ActiveWindow(), button_id);
  });
}

ScriptedInput& ScriptedInput::Choose(UINT system_command) {
  return Do("choose system command " + std::to_string(system_command),
            [system_command](WindowSystem& system) {
              return system.UserChooseSystemCommand(system.ActiveWindow(), system_command);
            });
}

ScriptedInput& ScriptedInput::Close() {
  return Do("close the window",
            [](WindowSystem& system) { return system.UserClose(system.ActiveWindow()); });
}

ScriptedInput& ScriptedInput::Answer(int answer) {
  return Do("answer the message box with " + std::to_string(answer),
            [answer](WindowSystem& system) { return system.UserAnswerMessageBox(answer); });
}

ScriptedInput& ScriptedInput::Type(int field_id, std::string text) {
  std::string description = "type \"" + text + "\" into field " + std::to_string(field_id);
  return Do(std::move(description), [field_id, text = std::move(text)](WindowSystem& system) {
    return system.UserTypeText(system.ActiveWindow(), field_id, text);
  });
}

ScriptedInput& ScriptedInput::Key(UserKey key) {
  static const char* const kNames[] = {"Enter", "Esc", "Tab", "Shift+Tab"};
  return Do(std::string("press ") + kNames[static_cast<int>(key)], [key](WindowSystem& system) {
    return system.UserPressKey(system.ActiveWindow(), key);
  });
}

ScriptedInput& ScriptedInput::EndInput() {
  steps_.push_back({"end the input", nullptr, true});
  return *this;
}

void ScriptedInput::Fail(const std::string& failure) {
  failures_.push_back(failure);
  if (on_failure_) on_failure_(failure);
}

bool ScriptedInput::WaitForInput(WindowSystem& system) {
  if (ended_) return false;
  if (steps_.empty()) {
    Fail("the program waits for input at " + Describe(system) + ", but the script has no step left");
    ended_ = true;
    return false;
  }
  Step step = std::move(steps_.front());
  steps_.pop_front();
  if (step.ends_input) {
    ended_ = true;
    return false;
  }
  if (!step.action(system)) {
    Fail("refused: " + step.description + " (at " + Describe(system) + ")");
    ended_ = true;
    return false;
  }
  return true;
}
