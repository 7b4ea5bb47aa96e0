#include "platform/desktop/qt_input.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>

#include "platform/window_system/window_system.h"

void QtInput::Add(HWND window, Action action) {
  if (window == nullptr) return;
  steps_.push_back({window->handle_word(), std::move(action), 0, {}});
}

void QtInput::PressButton(HWND window, int id) {
  Add(window, [id](WindowSystem& system, HWND target) { return system.UserPressButton(target, id); });
}

void QtInput::ChooseSystemCommand(HWND window, UINT command) {
  Add(window, [command](WindowSystem& system, HWND target) {
    return system.UserChooseSystemCommand(target, command);
  });
}

void QtInput::Close(HWND window) {
  Add(window, [](WindowSystem& system, HWND target) { return system.UserClose(target); });
}

void QtInput::PressKey(HWND window, UserKey key) {
  Add(window, [key](WindowSystem& system, HWND target) { return system.UserPressKey(target, key); });
}

void QtInput::SetFocus(HWND control) {
  Add(control, [](WindowSystem& system, HWND target) { return system.UserSetFocus(target); });
}

void QtInput::MoveWindow(HWND window, int x, int y) {
  Add(window,
      [x, y](WindowSystem& system, HWND target) { return system.UserMoveWindow(target, x, y); });
}

// Keystrokes into one field while the model is busy become one step with the
// field's latest text, as the model takes a field's whole text at once.
void QtInput::TypeText(HWND window, int id, std::string text) {
  if (window == nullptr) return;
  if (!steps_.empty()) {
    Step& last = steps_.back();
    if (last.typed_field == id && last.window == window->handle_word()) {
      last.typed_text = std::move(text);
      return;
    }
  }
  Step step{window->handle_word(), {}, id, std::move(text)};
  steps_.push_back(std::move(step));
}

bool QtInput::TypingPending(HWND window, int id) const {
  if (window == nullptr) return false;
  for (const Step& step : steps_) {
    if (step.typed_field == id && step.window == window->handle_word()) return true;
  }
  return false;
}

void QtInput::WaitForEvents() {
  // Objects Qt itself deletes later (closed menus) go now: without Qt's own
  // main loop nobody else would delete them.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (wait_hook_) {
    wait_hook_();
    if (steps_.empty()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return;
  }
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void QtInput::RunStep(WindowSystem& system) {
  Step step = std::move(steps_.front());
  steps_.pop_front();
  HWND target = system.WindowFromHandleWord(step.window);
  bool taken = false;
  if (target != nullptr) {
    taken = step.action ? step.action(system, target)
                        : system.UserTypeText(target, step.typed_field, step.typed_text);
  }
  if (!taken && on_refused_) on_refused_();
}

bool QtInput::WaitForInput(WindowSystem& system) {
  if (!ended_ && steps_.empty()) WaitForEvents();
  if (ended_) return false;
  if (!steps_.empty()) RunStep(system);
  return true;
}
