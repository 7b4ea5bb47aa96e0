// Modal dialogs: their loop, the dialog manager's default handling and its
// keyboard rules (Tab order, Enter, Esc).
#include "platform/window_system/window_system.h"

namespace {

bool IsButton(HWND control) {
  return control->kind() == WindowKind::Control && control->control_template() != nullptr &&
         control->control_template()->control_class == ControlClass::Button;
}

// What Enter presses when the dialog has no push button for it.
int EnterCommand(HWND dialog) {
  HWND button = EnterButtonOf(*dialog);
  return button != nullptr ? button->id() : IDOK;
}

}  // namespace

HWND EnterButtonOf(const WindowObject& window) {
  if (window.kind() != WindowKind::Dialog) return nullptr;
  HWND focus = window.focus();
  if (focus != nullptr && focus != &window && IsButton(focus) && focus->enabled()) return focus;
  for (HWND child : window.children()) {
    if (IsButton(child) && (child->style() & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return child;
  }
  for (HWND child : window.children()) {
    if (IsButton(child) && child->id() == IDOK && !child->destroyed()) return child;
  }
  return nullptr;
}

DialogProc WindowSystem::MakeProcInstance(DialogProc proc, HINSTANCE) {
  ++live_proc_instances_;
  return proc;
}

void WindowSystem::FreeProcInstance(DialogProc) { --live_proc_instances_; }

// The owner takes no input while a modal window it owns runs.
void WindowSystem::BeginModal(HWND modal, bool& owner_was_enabled) {
  owner_was_enabled = false;
  if (modal->owner_ != nullptr) {
    owner_was_enabled = modal->owner_->enabled_;
    EnableWindow(modal->owner_, FALSE);
  }
  modal_stack_.push_back(modal);
}

void WindowSystem::EndModal(HWND modal, bool owner_was_enabled) {
  std::erase(modal_stack_, modal);
  if (owner_was_enabled && IsWindow(modal->owner_)) EnableWindow(modal->owner_, TRUE);
}

// Takes and dispatches messages until the modal window ends. A quit message
// ends the loop with `ended_result` and is posted again for the loops
// around it; so does the end of input.
int WindowSystem::RunModalLoop(HWND modal, int ended_result) {
  while (!modal->modal_ended_ && !modal->destroyed_) {
    MSG message;
    if (!NextMessage(message)) {
      if (!input_ended_) PostQuitMessage(static_cast<int>(message.wParam));
      return ended_result;
    }
    if (modal->kind_ == WindowKind::Dialog && IsDialogMessage(modal, &message)) continue;
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  return modal->modal_ended_ ? modal->modal_result_ : ended_result;
}

int WindowSystem::DialogBox(HINSTANCE, std::string_view template_name, HWND owner,
                            DialogProc dialog_proc) {
  const DialogTemplate* dialog_template = FindDialogTemplate(template_name);
  if (dialog_template == nullptr) return -1;
  HWND dialog = NewTemplateWindow(WindowKind::Dialog, *dialog_template, owner, dialog_proc);
  if (SendMessage(dialog, WM_CREATE, 0, 0) == -1) {
    MarkDestroyed(dialog);
    return -1;
  }
  BuildControls(dialog, *dialog_template);
  Announce(dialog);
  bool owner_was_enabled = false;
  BeginModal(dialog, owner_was_enabled);
  StartDialog(dialog);
  int result = -1;
  if (IsWindow(dialog) && !dialog->modal_ended_) {
    SetShowState(dialog, ShowState::Normal);
    Notify([dialog](WindowView& view) { view.ModalLoopBegan(dialog); });
    result = RunModalLoop(dialog, -1);
    Notify([dialog, result](WindowView& view) { view.ModalLoopEnded(dialog, result); });
  } else if (dialog->modal_ended_) {
    result = dialog->modal_result_;  // ended during WM_INITDIALOG
  }
  EndModal(dialog, owner_was_enabled);
  DestroyWindow(dialog);
  return result;
}

BOOL WindowSystem::EndDialog(HWND dialog, int result) {
  if (!IsWindow(dialog) || dialog->kind_ != WindowKind::Dialog) return FALSE;
  dialog->modal_ended_ = true;
  dialog->modal_result_ = result;
  return TRUE;
}

// The dialog procedure first; what it leaves goes to the defaults: a close
// request becomes the command IDCANCEL, the rest goes to DefWindowProc.
LRESULT WindowSystem::DialogManagerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  if (dialog->dialog_proc_ != nullptr) handled = dialog->dialog_proc_(dialog, message, wParam, lParam);
  if (message == WM_INITDIALOG) return handled;
  if (handled) return TRUE;
  if (message == WM_CLOSE) {
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, MAKELPARAM(WordOf(cancel), BN_CLICKED));
    return 0;
  }
  if (message == WM_CREATE) return 0;
  return DefWindowProc(dialog, message, wParam, lParam);
}

// Handles the dialog's keys itself and dispatches its other messages.
BOOL WindowSystem::IsDialogMessage(HWND dialog, MSG* message) {
  if (!IsWindow(dialog) || message == nullptr || message->hwnd == nullptr) return FALSE;
  if (TopLevelOf(message->hwnd) != dialog) return FALSE;
  if (message->message == WM_KEYDOWN) {
    DialogKey(dialog, *message);
    return TRUE;
  }
  DispatchMessage(message);
  return TRUE;
}

void WindowSystem::DialogKey(HWND dialog, const MSG& message) {
  switch (message.wParam) {
    case VK_TAB:
      MoveFocus(dialog, (message.lParam & KEY_SHIFT_DOWN) == 0);
      break;
    case VK_RETURN:
      SendCommand(dialog, EnterCommand(dialog), BN_CLICKED);
      break;
    case VK_ESCAPE:
      SendCommand(dialog, IDCANCEL, BN_CLICKED);
      break;
    default:
      break;
  }
}

// The next (or previous) enabled, visible control with WS_TABSTOP, in
// template order, wrapping around.
void WindowSystem::MoveFocus(HWND dialog, bool forward) {
  std::vector<HWND> stops;
  for (HWND child : dialog->children_) {
    if ((child->style_ & WS_TABSTOP) && child->enabled_ && child->visible()) stops.push_back(child);
  }
  if (stops.empty()) return;
  auto current = std::find(stops.begin(), stops.end(), dialog->focus_);
  size_t index = 0;
  if (current == stops.end()) {
    index = forward ? 0 : stops.size() - 1;
  } else {
    size_t at = static_cast<size_t>(current - stops.begin());
    index = forward ? (at + 1) % stops.size() : (at + stops.size() - 1) % stops.size();
  }
  SetFocus(stops[index]);
}
