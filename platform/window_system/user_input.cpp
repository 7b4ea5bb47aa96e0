// The user's input, as the InputSource delivers it: each operation checks
// that the target takes input now, then queues what the real input would
// (a click, a system command, a key) for the program's loops to take.
#include <algorithm>

#include "platform/window_system/window_system.h"

namespace {

bool IsClass(HWND control, ControlClass control_class) {
  return control != nullptr && control->control_template() != nullptr &&
         control->control_template()->control_class == control_class;
}

std::string Converted(std::string_view text, StyleBits style) {
  std::string converted(text);
  for (char& c : converted) {
    if ((style & ES_UPPERCASE) && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return converted;
}

}  // namespace

// A live, visible, enabled window, not kept from input by a system-modal
// dialog that runs above it.
bool WindowSystem::TakesInput(HWND window) const {
  if (!IsWindow(window) || window->kind_ == WindowKind::Control) return false;
  if (!window->visible() || !window->enabled_) return false;
  for (size_t i = modal_stack_.size(); i-- > 0;) {
    if (modal_stack_[i] == window) return true;
    if (modal_stack_[i]->style_ & DS_SYSMODAL) return false;
  }
  return true;
}

bool WindowSystem::UserPressButton(HWND window, int id) {
  if (IsWindow(window) && window->kind_ == WindowKind::MessageBox) {
    return window == TopMessageBox() && UserAnswerMessageBox(id);
  }
  if (!TakesInput(window) || window->show_state_ == ShowState::Minimized) return false;
  HWND button = GetDlgItem(window, id);
  if (!IsClass(button, ControlClass::Button) || !button->enabled_ || !button->visible()) {
    return false;
  }
  SetFocus(button);  // a click gives the button the focus
  return PostMessage(button, BM_CLICK, 0, 0) != FALSE;
}

bool WindowSystem::UserChooseSystemCommand(HWND window, UINT command) {
  if (!TakesInput(window) || !window->has_system_menu_) return false;
  const std::vector<MenuItem>& items = window->system_menu_.items_;
  bool offered = std::any_of(items.begin(), items.end(), [command](const MenuItem& item) {
    return !item.separator() && !item.grayed() && item.id == command;
  });
  if (!offered) return false;
  return PostMessage(window, WM_SYSCOMMAND, command, 0) != FALSE;
}

bool WindowSystem::UserClose(HWND window) {
  if (IsWindow(window) && window->kind_ == WindowKind::MessageBox) {
    return window == TopMessageBox() && UserAnswerMessageBox(IDOK);
  }
  return UserChooseSystemCommand(window, SC_CLOSE);
}

bool WindowSystem::UserAnswerMessageBox(int answer) {
  HWND box = TopMessageBox();
  if (box == nullptr || !TakesInput(box)) return false;
  std::vector<int> buttons = MessageBoxButtons(box->box_flags_);
  if (std::find(buttons.begin(), buttons.end(), answer) == buttons.end()) return false;
  return PostMessage(box, WM_COMMAND, static_cast<WPARAM>(answer), 0) != FALSE;
}

bool WindowSystem::UserTypeText(HWND window, int id, std::string_view text) {
  if (!TakesInput(window) || window->show_state_ == ShowState::Minimized) return false;
  HWND field = GetDlgItem(window, id);
  if (!IsClass(field, ControlClass::Edit) || !field->enabled_ || !field->visible()) return false;
  SetFocus(field);
  SetWindowText(field, Converted(text, field->style_));
  return PostMessage(window, WM_COMMAND, static_cast<WORD>(id),
                     MAKELPARAM(WordOf(field), EN_CHANGE)) != FALSE;
}

bool WindowSystem::UserSetFocus(HWND control) {
  if (!IsWindow(control) || control->kind_ != WindowKind::Control) return false;
  if (!TakesInput(control->parent_) || !control->enabled_ || !control->visible()) return false;
  SetFocus(control);
  return true;
}

bool WindowSystem::UserPressKey(HWND window, UserKey key) {
  if (!TakesInput(window)) return false;
  WPARAM code = VK_RETURN;
  if (key == UserKey::Escape) code = VK_ESCAPE;
  if (key == UserKey::Tab || key == UserKey::ShiftTab) code = VK_TAB;
  LPARAM shift = key == UserKey::ShiftTab ? KEY_SHIFT_DOWN : 0;
  HWND target = IsWindow(window->focus_) ? window->focus_ : window;
  return PostMessage(target, WM_KEYDOWN, code, shift) != FALSE;
}

bool WindowSystem::UserMoveWindow(HWND window, int x, int y) {
  if (!TakesInput(window) || window->kind_ == WindowKind::MessageBox) return false;
  window->rect_.x = x;
  window->rect_.y = y;
  window->tracking_ = 0;
  NotifyWindow(window, [window](WindowView& view) { view.WindowStateChanged(window); });
  return true;
}
