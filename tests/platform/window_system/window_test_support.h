// Test helpers for the window model: a view that writes down what it is
// told, and a fixture with a fresh window system driven by a script.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/window_system/scripted_input.h"
#include "platform/window_system/window_system.h"
#include "platform/window_system/window_view.h"

// One line per event: "created Caption", "shown Caption normal", "text 101 abc",
// "box First line of text", "box closed 6", "modal Caption", "modal end Caption 1",
// "destroyed Caption", "enabled Caption 0", "menu Caption", "focus 101",
// "cursor wait", "capture on".
class RecordingView : public WindowView {
 public:
  std::vector<std::string> events;
  std::vector<HWND> boxes;  // every message box opened, in order

  static std::string Name(HWND window) {
    if (window->kind() == WindowKind::Control) return std::to_string(window->id());
    return window->caption();
  }
  static const char* StateName(ShowState state) {
    switch (state) {
      case ShowState::Hidden: return "hidden";
      case ShowState::Normal: return "normal";
      case ShowState::Minimized: return "minimized";
      case ShowState::Maximized: return "maximized";
    }
    return "?";
  }

  void WindowCreated(HWND window) override { events.push_back("created " + Name(window)); }
  void WindowStateChanged(HWND window) override {
    events.push_back("shown " + Name(window) + " " + StateName(window->show_state()));
  }
  void EnabledChanged(HWND window) override {
    events.push_back("enabled " + Name(window) + (window->enabled() ? " 1" : " 0"));
  }
  void TextChanged(HWND window) override {
    events.push_back("text " + Name(window) + " " + window->text());
  }
  void FocusChanged(HWND focus) override { events.push_back("focus " + Name(focus)); }
  void SystemMenuChanged(HWND window) override { events.push_back("menu " + Name(window)); }
  void WindowDestroyed(HWND window) override { events.push_back("destroyed " + Name(window)); }
  void MessageBoxOpened(HWND box) override {
    boxes.push_back(box);
    events.push_back("box " + box->text().substr(0, box->text().find('\n')));
  }
  void MessageBoxClosed(HWND, int result) override {
    events.push_back("box closed " + std::to_string(result));
  }
  void ModalLoopBegan(HWND dialog) override { events.push_back("modal " + Name(dialog)); }
  void ModalLoopEnded(HWND dialog, int result) override {
    events.push_back("modal end " + Name(dialog) + " " + std::to_string(result));
  }
  void CursorChanged(SystemCursor cursor) override {
    events.push_back(cursor == SystemCursor::Wait ? "cursor wait" : "cursor arrow");
  }
  void CaptureChanged(HWND window) override {
    events.push_back(window != nullptr ? "capture on" : "capture off");
  }

  // The events that start with `prefix`, in order.
  std::vector<std::string> With(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& event : events) {
      if (event.rfind(prefix, 0) == 0) found.push_back(event);
    }
    return found;
  }
};

// A fresh window system per test, its input from `script`; a script that
// runs dry or is refused fails the test.
class WindowModelTest : public ::testing::Test {
 protected:
  WindowModelTest() {
    system.SetInputSource(&script);
    system.AddView(&view);
  }

  WindowSystem system;
  ScriptedInput script{[](const std::string& failure) { ADD_FAILURE() << failure; }};
  RecordingView view;
  ScopedWindowSystem use_system{system};
};

// A window procedure and a dialog procedure for tests: both write down every
// message they get; `handle` may answer one instead of the defaults.
struct ReceivedMessage {
  HWND window;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  size_t children;  // how many controls the window had at that moment
};

struct TestProcedures {
  std::vector<ReceivedMessage> received;
  // Returns true and sets `result` to answer a message itself.
  std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)> handle;
  BOOL init_dialog_result = TRUE;

  std::vector<UINT> Messages(UINT message) const {
    std::vector<UINT> found;
    for (const ReceivedMessage& m : received) {
      if (m.message == message) found.push_back(m.wParam);
    }
    return found;
  }
  static TestProcedures& Get() {
    static TestProcedures procedures;
    return procedures;
  }
};

inline LRESULT TestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  TestProcedures& procedures = TestProcedures::Get();
  procedures.received.push_back({window, message, wParam, lParam, window->children().size()});
  LRESULT result = 0;
  if (procedures.handle && procedures.handle(window, message, wParam, lParam, result)) return result;
  return CurrentWindowSystem().DefWindowProc(window, message, wParam, lParam);
}

// Ends the dialog with the id of a command 1 or 2.
inline BOOL TestDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  TestProcedures& procedures = TestProcedures::Get();
  procedures.received.push_back({dialog, message, wParam, lParam, dialog->children().size()});
  LRESULT result = 0;
  if (procedures.handle && procedures.handle(dialog, message, wParam, lParam, result)) {
    return static_cast<BOOL>(result);
  }
  if (message == WM_INITDIALOG) return procedures.init_dialog_result;
  if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
    CurrentWindowSystem().EndDialog(dialog, static_cast<int>(wParam));
    return TRUE;
  }
  return FALSE;
}

// The fixture with the test procedures reset and a class "QLKShell" of the
// test window procedure registered, so the template "QLKShell" can be made.
class WindowTest : public WindowModelTest {
 protected:
  WindowTest() {
    TestProcedures::Get() = TestProcedures{};
    WNDCLASS window_class;
    window_class.lpfnWndProc = TestWindowProc;
    window_class.lpszClassName = "QLKShell";
    system.RegisterClass(window_class);
  }
  ~WindowTest() override { TestProcedures::Get() = TestProcedures{}; }

  TestProcedures& procedures = TestProcedures::Get();

  // The main window of the template "QLKShell", shown.
  HWND MakeMain() {
    HWND window = system.CreateDialog(nullptr, "QLKShell", nullptr, nullptr);
    if (window != nullptr) system.ShowWindow(window, SW_SHOWNORMAL);
    return window;
  }
  // Runs a message loop as a program does until the quit message.
  int RunLoop() {
    MSG message;
    while (system.GetMessage(&message, nullptr, 0, 0)) {
      system.TranslateMessage(&message);
      system.DispatchMessage(&message);
    }
    return static_cast<int>(message.wParam);
  }
};
