// The desktop's input for the window model: Qt's event loop is pumped
// whenever a loop of the program waits, and what the user did there (a
// click, a key, typing, a close) reaches the model one step per wait.
//
// The widgets report the user's actions here instead of calling the model
// at once, because they are reported from inside Qt's event handling, and
// the model takes input only while it waits. One step per wait also keeps
// the original order of things: a second click that arrives while the
// first one opens a modal box is offered to the model only once that box
// runs, which then refuses it for the window behind the box.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/window_system/input_source.h"
#include "platform/win_types.h"

class WindowSystem;

class QtInput : public InputSource {
 public:
  QtInput() = default;
  QtInput(const QtInput&) = delete;
  QtInput& operator=(const QtInput&) = delete;

  // ---- What the user did (called by the desktop's widgets) ----------------
  void PressButton(HWND window, int id);
  void ChooseSystemCommand(HWND window, UINT command);
  void Close(HWND window);
  void TypeText(HWND window, int id, std::string text);
  // The user put the focus on a control without typing (a click into it).
  void SetFocus(HWND control);
  void PressKey(HWND window, UserKey key);
  void MoveWindow(HWND window, int x, int y);

  // Whether typing into field `id` of `window` still waits for the model:
  // the field then shows newer text than the model holds.
  bool TypingPending(HWND window, int id) const;

  // Called after the model refused a step (the target took no input), so
  // that the desktop can show the model's state again.
  void SetRefusedHandler(std::function<void()> handler) { on_refused_ = std::move(handler); }

  // For tests: called whenever the program waits and no step is pending,
  // instead of waiting for the desktop's events; it acts as the user would
  // (clicks and types on the widgets) or calls EndInput.
  void SetWaitHook(std::function<void()> hook) { wait_hook_ = std::move(hook); }

  // No input will come any more: every loop of the program ends.
  void EndInput() { ended_ = true; }
  bool ended() const { return ended_; }

  bool WaitForInput(WindowSystem& system) override;

 private:
  using Action = std::function<bool(WindowSystem&, HWND)>;
  struct Step {
    WORD window = 0;  // the window's handle word: the window may be gone by then
    Action action;
    int typed_field = 0;  // the field of a typing step, or 0
    std::string typed_text;
  };

  void Add(HWND window, Action action);
  void WaitForEvents();
  void RunStep(WindowSystem& system);

  std::deque<Step> steps_;
  std::function<void()> on_refused_;
  std::function<void()> wait_hook_;
  bool ended_ = false;
};
