// Input from a script, for tests and unattended runs: a queue of steps, one
// taken each time the program waits for input. A step is refused when the
// model does not take its input (no such button, a disabled window, no
// message box to answer); a refused step, or a wait with no step left,
// reports a failure and ends the input, so every loop of the program ends
// and nothing hangs.
//
// The built-in steps act on the window that takes input at that moment
// (WindowSystem::ActiveWindow): the main window, the open dialog or the
// topmost message box.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/window_system/input_source.h"
#include "platform/win_types.h"

class ScriptedInput : public InputSource {
 public:
  // A step: gives input or checks the model; false means refused (failed).
  using Action = std::function<bool(WindowSystem&)>;
  using FailureHandler = std::function<void(const std::string& failure)>;

  explicit ScriptedInput(FailureHandler on_failure = {});

  ScriptedInput& Do(std::string description, Action action);
  ScriptedInput& Press(int button_id);
  ScriptedInput& Choose(UINT system_command);
  ScriptedInput& Close();
  ScriptedInput& Answer(int answer);
  ScriptedInput& Type(int field_id, std::string text);
  ScriptedInput& Key(UserKey key);
  // Ends the input on purpose, without a failure: the loops end as if the
  // desktop had gone away.
  ScriptedInput& EndInput();

  bool WaitForInput(WindowSystem& system) override;

  std::size_t remaining() const { return steps_.size(); }
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  struct Step {
    std::string description;
    Action action;
    bool ends_input = false;
  };

  void Fail(const std::string& failure);

  std::deque<Step> steps_;
  std::vector<std::string> failures_;
  FailureHandler on_failure_;
  bool ended_ = false;
};
