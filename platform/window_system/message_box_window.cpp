// Message boxes as windows of the model: a text, a caption, an icon and one
// or two buttons, with a loop of their own until they are answered.
#include <algorithm>

#include "platform/window_system/window_system.h"

std::vector<int> MessageBoxButtons(UINT flags) {
  if ((flags & MB_BUTTONMASK) == MB_YESNO) return {IDYES, IDNO};
  return {IDOK};
}

namespace {

bool Offers(const WindowObject& box, int answer) {
  std::vector<int> buttons = MessageBoxButtons(box.box_flags());
  return std::find(buttons.begin(), buttons.end(), answer) != buttons.end();
}

}  // namespace

int WindowSystem::RunMessageBox(HWND owner, std::string_view text, std::string_view caption,
                                UINT flags) {
  HWND box = NewWindow(WindowKind::MessageBox);
  box->owner_ = IsWindow(owner) ? owner : nullptr;
  box->text_ = std::string(text);
  box->caption_ = std::string(caption);
  box->box_flags_ = flags;
  box->focus_ = box;
  box->focus_button_ = MessageBoxButtons(flags).front();
  box->show_state_ = ShowState::Normal;
  bool owner_was_enabled = false;
  BeginModal(box, owner_was_enabled);
  Notify([box](WindowView& view) { view.MessageBoxOpened(box); });
  int result = RunModalLoop(box, 0);
  Notify([box, result](WindowView& view) { view.MessageBoxClosed(box, result); });
  EndModal(box, owner_was_enabled);
  MarkDestroyed(box);
  return result;
}

// A box ends with the button it is answered with. Enter answers with the
// focused button; Esc answers an OK-only box with OK; Tab moves between
// the buttons.
LRESULT WindowSystem::MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
  int answer = 0;
  if (message == WM_COMMAND) answer = static_cast<int>(LOWORD(wParam));
  if (message == WM_KEYDOWN && wParam == VK_RETURN) answer = box->focus_button_;
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE && Offers(*box, IDOK)) answer = IDOK;
  if (message == WM_KEYDOWN && wParam == VK_TAB) {
    std::vector<int> buttons = MessageBoxButtons(box->box_flags_);
    auto at = std::find(buttons.begin(), buttons.end(), box->focus_button_);
    size_t next = (static_cast<size_t>(at - buttons.begin()) + 1) % buttons.size();
    box->focus_button_ = buttons[next];
    Notify([box](WindowView& view) { view.FocusChanged(box); });
  }
  if (answer != 0 && Offers(*box, answer)) {
    box->modal_ended_ = true;
    box->modal_result_ = answer;
  }
  return 0;
}
