// The message queue and its loops, sending and dispatching, the default
// window procedure and the procedure of controls.
#include "platform/window_system/window_system.h"

BOOL WindowSystem::PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && !IsWindow(window)) return FALSE;
  queue_.push_back({window, message, wParam, lParam});
  return TRUE;
}

void WindowSystem::PostQuitMessage(int exit_code) {
  quit_posted_ = true;
  quit_code_ = exit_code;
}

bool WindowSystem::WaitForInput() {
  if (input_ended_) return false;
  if (input_ == nullptr || !input_->WaitForInput(*this)) input_ended_ = true;
  return !input_ended_;
}

// The next message of the queue, waiting for input while it is empty. False
// with WM_QUIT in `message` after a quit message or when input has ended.
bool WindowSystem::NextMessage(MSG& message) {
  for (;;) {
    if (!queue_.empty()) {
      message = queue_.front();
      queue_.pop_front();
      return message.message != WM_QUIT;
    }
    if (quit_posted_) {
      quit_posted_ = false;
      message = {nullptr, WM_QUIT, static_cast<WPARAM>(quit_code_), 0};
      return false;
    }
    if (!WaitForInput()) {
      message = {nullptr, WM_QUIT, 0, 0};
      return false;
    }
  }
}

BOOL WindowSystem::GetMessage(MSG* message, HWND, UINT, UINT) {
  if (modal_stack_.empty()) FreeDeadWindows();
  MSG taken;
  bool more = NextMessage(taken);
  if (message != nullptr) *message = taken;
  return more ? TRUE : FALSE;
}

// Turns the keys that type a character into WM_CHAR, as a keyboard would.
BOOL WindowSystem::TranslateMessage(const MSG* message) {
  if (message == nullptr || message->message != WM_KEYDOWN) return FALSE;
  if (message->wParam != VK_TAB && message->wParam != VK_RETURN && message->wParam != VK_ESCAPE) {
    return FALSE;
  }
  PostMessage(message->hwnd, WM_CHAR, message->wParam, message->lParam);
  return TRUE;
}

LRESULT WindowSystem::DispatchMessage(const MSG* message) {
  if (message == nullptr || message->hwnd == nullptr) return 0;
  return SendMessage(message->hwnd, message->message, message->wParam, message->lParam);
}

LRESULT WindowSystem::SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(window)) return 0;
  return CallProcedure(window, message, wParam, lParam);
}

// Which procedure a window's messages go to: its class's, the dialog
// manager's (which calls the dialog procedure), a control's or a box's.
LRESULT WindowSystem::CallProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (window->kind_) {
    case WindowKind::Control:
      return ControlProc(window, message, wParam, lParam);
    case WindowKind::MessageBox:
      return MessageBoxProc(window, message, wParam, lParam);
    case WindowKind::TopLevel:
      if (window->window_class_ != nullptr) {
        return window->window_class_->lpfnWndProc(window, message, wParam, lParam);
      }
      return DialogManagerProc(window, message, wParam, lParam);
    case WindowKind::Dialog:
      return DialogManagerProc(window, message, wParam, lParam);
  }
  return 0;
}

LRESULT WindowSystem::DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (!IsWindow(window)) return 0;
  switch (message) {
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are the platform's own.
      return SystemCommand(window, wParam & 0xFFF0);
    default:
      return 0;
  }
}

// The standard system commands: state changes of the model.
LRESULT WindowSystem::SystemCommand(HWND window, UINT command) {
  switch (command) {
    case SC_CLOSE:
      SendMessage(window, WM_CLOSE, 0, 0);
      break;
    case SC_MINIMIZE:
      SetShowState(window, ShowState::Minimized);
      break;
    case SC_MAXIMIZE:
      SetShowState(window, ShowState::Maximized);
      break;
    case SC_RESTORE:
      SetShowState(window, ShowState::Normal);
      break;
    case SC_MOVE:
    case SC_SIZE:
      if (command == SC_SIZE && !((window->style_ & WS_THICKFRAME) &&
                                  window->show_state_ == ShowState::Normal)) {
        break;
      }
      window->tracking_ = command;
      NotifyWindow(window, [window](WindowView& view) { view.WindowStateChanged(window); });
      break;
    default:
      break;  // SC_TASKLIST and the rest: nothing to do without a task list
  }
  return 0;
}

// Controls: a push button answers a click by telling its parent; keys and
// everything else do nothing (the dialog manager handles a dialog's keys).
LRESULT WindowSystem::ControlProc(HWND control, UINT message, WPARAM, LPARAM) {
  const ControlTemplate* control_template = control->control_template_;
  if (message == BM_CLICK && control_template != nullptr &&
      control_template->control_class == ControlClass::Button) {
    SendCommand(control->parent_, control->id_, BN_CLICKED);
  }
  return 0;
}

// WM_COMMAND from control `id` of `window` (the control may be missing).
void WindowSystem::SendCommand(HWND window, int id, WORD code) {
  HWND control = GetDlgItem(window, id);
  SendMessage(window, WM_COMMAND, static_cast<WORD>(id), MAKELPARAM(WordOf(control), code));
}
