// The window model's core: classes, windows made from templates, showing,
// enabling, focus, texts, destruction, resources, and the current system.
#include "platform/window_system/window_system.h"

#include <algorithm>
#include <cstring>

#include "platform/os/utf8_cut.h"
#include "resources/resource_names.h"

struct WindowSystem::RegisteredClass {
  WNDCLASS window_class;
  std::string name;  // lpszClassName points here
};

namespace {

WindowSystem* g_system = nullptr;

int CopyText(const std::string& text, char* buffer, int capacity) {
  if (buffer == nullptr || capacity <= 0) return 0;
  size_t count = Utf8PrefixBytes(text, static_cast<size_t>(capacity - 1));
  std::memcpy(buffer, text.data(), count);
  buffer[count] = '\0';
  return static_cast<int>(count);
}

}  // namespace

WindowSystem::WindowSystem() = default;
WindowSystem::~WindowSystem() = default;

void WindowSystem::SetInputSource(InputSource* source) { input_ = source; }

void WindowSystem::AddView(WindowView* view) { views_.push_back(view); }

void WindowSystem::RemoveView(WindowView* view) { std::erase(views_, view); }

void WindowSystem::Notify(const std::function<void(WindowView&)>& event) {
  // A copy, so that a view may remove itself while it is told.
  std::vector<WindowView*> views = views_;
  for (WindowView* view : views) event(*view);
}

void WindowSystem::NotifyWindow(HWND window, const std::function<void(WindowView&)>& event) {
  if (Announced(window)) Notify(event);
}

bool WindowSystem::Announced(HWND window) const {
  HWND top = TopLevelOf(window);
  return top != nullptr && top->announced_;
}

HWND WindowSystem::TopLevelOf(HWND window) const {
  if (window == nullptr) return nullptr;
  return window->kind_ == WindowKind::Control ? window->parent_ : window;
}

// ---- Classes ------------------------------------------------------------------

ATOM WindowSystem::RegisterClass(const WNDCLASS& window_class) {
  if (window_class.lpszClassName == nullptr || window_class.lpfnWndProc == nullptr) return 0;
  if (FindClass(window_class.lpszClassName) != nullptr) return 0;
  auto registered = std::make_unique<RegisteredClass>();
  registered->window_class = window_class;
  registered->name = window_class.lpszClassName;
  registered->window_class.lpszClassName = registered->name.c_str();
  registered->window_class.lpszMenuName = nullptr;  // no menus in this model
  classes_.push_back(std::move(registered));
  return static_cast<ATOM>(0xC000 + classes_.size() - 1);
}

const WNDCLASS* WindowSystem::FindClass(std::string_view name) const {
  for (const auto& registered : classes_) {
    if (SameResourceName(registered->name, name)) return &registered->window_class;
  }
  return nullptr;
}

// ---- Windows ------------------------------------------------------------------

HWND WindowSystem::NewWindow(WindowKind kind) {
  auto window = std::make_unique<WindowObject>();
  window->kind_ = kind;
  // Skip 0 and the words of live windows: a word must name one window.
  do {
    window->handle_word_ = next_handle_word_++;
  } while (window->handle_word_ == 0 || WindowFromHandleWord(window->handle_word_) != nullptr);
  windows_.push_back(std::move(window));
  return windows_.back().get();
}

HWND WindowSystem::NewTemplateWindow(WindowKind kind, const DialogTemplate& dialog, HWND owner,
                                     DialogProc dialog_proc) {
  HWND window = NewWindow(kind);
  window->dialog_template_ = &dialog;
  window->owner_ = IsWindow(owner) ? owner : nullptr;
  window->dialog_proc_ = dialog_proc;
  window->style_ = dialog.style;
  window->text_ = std::string(dialog.caption);
  window->rect_ = {dialog.x, dialog.y, dialog.width, dialog.height};
  window->enabled_ = (dialog.style & WS_DISABLED) == 0;
  window->focus_ = window;
  SetStandardSystemMenu(window);
  return window;
}

void WindowSystem::BuildControls(HWND window, const DialogTemplate& dialog) {
  for (const ControlTemplate& control : dialog.controls) {
    HWND child = NewWindow(WindowKind::Control);
    child->parent_ = window;
    child->control_template_ = &control;
    child->id_ = control.id;
    child->style_ = control.style;
    child->text_ = std::string(control.text);
    child->rect_ = {control.x, control.y, control.width, control.height};
    child->enabled_ = (control.style & WS_DISABLED) == 0;
    child->show_state_ = (control.style & WS_VISIBLE) ? ShowState::Normal : ShowState::Hidden;
    window->children_.push_back(child);
  }
}

void WindowSystem::Announce(HWND window) {
  window->announced_ = true;
  Notify([window](WindowView& view) { view.WindowCreated(window); });
}

// WM_INITDIALOG, and the focus on the first tab stop when it asks for it.
void WindowSystem::StartDialog(HWND window) {
  HWND first = nullptr;
  for (HWND child : window->children_) {
    if ((child->style_ & WS_TABSTOP) && child->enabled_ && child->visible()) {
      first = child;
      break;
    }
  }
  LRESULT focus_default = SendMessage(window, WM_INITDIALOG, WordOf(first), 0);
  if (focus_default != 0 && first != nullptr && IsWindow(window)) SetFocus(first);
}

HWND WindowSystem::CreateDialog(HINSTANCE, std::string_view template_name, HWND owner,
                                DialogProc dialog_proc) {
  const DialogTemplate* dialog = FindDialogTemplate(template_name);
  if (dialog == nullptr) return nullptr;
  const WNDCLASS* window_class = nullptr;
  if (!dialog->class_name.empty()) {
    window_class = FindClass(dialog->class_name);
    if (window_class == nullptr) return nullptr;
  }
  HWND window = NewTemplateWindow(WindowKind::TopLevel, *dialog, owner, dialog_proc);
  window->window_class_ = window_class;
  // WM_CREATE comes before the controls exist; -1 refuses the window.
  if (SendMessage(window, WM_CREATE, 0, 0) == -1) {
    MarkDestroyed(window);
    return nullptr;
  }
  BuildControls(window, *dialog);
  Announce(window);
  StartDialog(window);
  if (!IsWindow(window)) return nullptr;
  if (dialog->style & WS_VISIBLE) SetShowState(window, ShowState::Normal);
  return window;
}

void WindowSystem::SetShowState(HWND window, ShowState state) {
  if (window->show_state_ == state) return;
  window->show_state_ = state;
  if (window->kind_ != WindowKind::Control && state != ShowState::Hidden) {
    std::erase(shown_order_, window);
    shown_order_.push_back(window);
  }
  if (state == ShowState::Minimized || state == ShowState::Hidden) window->tracking_ = 0;
  UpdateSystemMenu(window);
  NotifyWindow(window, [window](WindowView& view) { view.WindowStateChanged(window); });
}

BOOL WindowSystem::ShowWindow(HWND window, int show) {
  if (!IsWindow(window)) return FALSE;
  BOOL was_visible = window->visible() ? TRUE : FALSE;
  switch (show) {
    case SW_HIDE:
      SetShowState(window, ShowState::Hidden);
      break;
    case SW_SHOWNORMAL:
    case SW_SHOWNOACTIVATE:
    case SW_RESTORE:
      SetShowState(window, ShowState::Normal);
      break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
    case SW_SHOWMINNOACTIVE:
      SetShowState(window, ShowState::Minimized);
      break;
    case SW_SHOWMAXIMIZED:
      SetShowState(window, ShowState::Maximized);
      break;
    case SW_SHOW:
    case SW_SHOWNA:
      if (!window->visible()) SetShowState(window, ShowState::Normal);
      break;
    default:
      break;
  }
  return was_visible;
}

BOOL WindowSystem::IsWindow(HWND window) const {
  if (window == nullptr) return FALSE;
  for (const auto& object : windows_) {
    if (object.get() == window) return object->destroyed_ ? FALSE : TRUE;
  }
  return FALSE;
}

BOOL WindowSystem::EnableWindow(HWND window, BOOL enable) {
  if (!IsWindow(window)) return FALSE;
  BOOL was_disabled = window->enabled_ ? FALSE : TRUE;
  bool enabled = enable != FALSE;
  if (window->enabled_ != enabled) {
    window->enabled_ = enabled;
    NotifyWindow(window, [window](WindowView& view) { view.EnabledChanged(window); });
  }
  return was_disabled;
}

HWND WindowSystem::SetFocus(HWND window) {
  HWND previous = GetFocus();
  if (!IsWindow(window)) return previous;
  HWND top = TopLevelOf(window);
  if (top->focus_ != window) {
    top->focus_ = window;
    NotifyWindow(window, [window](WindowView& view) { view.FocusChanged(window); });
  }
  return previous;
}

HWND WindowSystem::GetFocus() const {
  HWND active = ActiveWindow();
  return active == nullptr ? nullptr : active->focus_;
}

BOOL WindowSystem::SetWindowText(HWND window, std::string_view text) {
  if (!IsWindow(window)) return FALSE;
  window->text_ = std::string(text);
  NotifyWindow(window, [window](WindowView& view) { view.TextChanged(window); });
  return TRUE;
}

int WindowSystem::GetWindowText(HWND window, char* buffer, int capacity) const {
  if (!IsWindow(window)) return CopyText({}, buffer, capacity);
  return CopyText(window->text_, buffer, capacity);
}

HWND WindowSystem::GetDlgItem(HWND dialog, int id) const {
  if (!IsWindow(dialog)) return nullptr;
  for (HWND child : dialog->children_) {
    if (child->id_ == id && !child->destroyed_) return child;
  }
  return nullptr;
}

BOOL WindowSystem::SetDlgItemText(HWND dialog, int id, std::string_view text) {
  HWND item = GetDlgItem(dialog, id);
  return item == nullptr ? FALSE : SetWindowText(item, text);
}

int WindowSystem::GetDlgItemText(HWND dialog, int id, char* buffer, int capacity) const {
  return GetWindowText(GetDlgItem(dialog, id), buffer, capacity);
}

// ---- Destruction --------------------------------------------------------------

void WindowSystem::MarkDestroyed(HWND window) {
  window->destroyed_ = true;
  window->show_state_ = ShowState::Hidden;
  std::erase(shown_order_, window);
  std::erase_if(queue_, [window](const MSG& message) { return message.hwnd == window; });
  if (capture_ == window) NoteCapture(nullptr);
}

BOOL WindowSystem::DestroyWindow(HWND window) {
  if (!IsWindow(window)) return FALSE;
  if (window->kind_ == WindowKind::Control) {
    SendMessage(window, WM_DESTROY, 0, 0);
    std::erase(window->parent_->children_, window);
    if (window->parent_->focus_ == window) window->parent_->focus_ = window->parent_;
    MarkDestroyed(window);
    return TRUE;
  }
  // Owned windows go first, as they cannot outlive their owner.
  for (HWND owned : Windows()) {
    if (owned->owner_ == window) DestroyWindow(owned);
  }
  if (!IsWindow(window)) return TRUE;
  window->show_state_ = ShowState::Hidden;
  SendMessage(window, WM_DESTROY, 0, 0);
  for (HWND child : window->children_) {
    SendMessage(child, WM_DESTROY, 0, 0);
    MarkDestroyed(child);
  }
  if (window->announced_) Notify([window](WindowView& view) { view.WindowDestroyed(window); });
  MarkDestroyed(window);
  return TRUE;
}

// Destroyed windows are freed only between messages of the outermost loop,
// when no procedure can still hold one of them.
void WindowSystem::FreeDeadWindows() {
  std::erase_if(windows_, [](const std::unique_ptr<WindowObject>& window) {
    return window->destroyed_;
  });
}

// ---- Queries ------------------------------------------------------------------

HWND WindowSystem::ActiveWindow() const {
  if (!modal_stack_.empty()) return modal_stack_.back();
  for (auto it = shown_order_.rbegin(); it != shown_order_.rend(); ++it) {
    if (IsWindow(*it) && (*it)->visible()) return *it;
  }
  return nullptr;
}

HWND WindowSystem::TopMessageBox() const {
  for (auto it = modal_stack_.rbegin(); it != modal_stack_.rend(); ++it) {
    if ((*it)->kind_ == WindowKind::MessageBox) return *it;
  }
  return nullptr;
}

std::vector<HWND> WindowSystem::Windows() const {
  std::vector<HWND> windows;
  for (const auto& window : windows_) {
    if (!window->destroyed_ && window->kind_ != WindowKind::Control) windows.push_back(window.get());
  }
  return windows;
}

HWND WindowSystem::WindowFromHandleWord(WORD word) const {
  if (word == 0) return nullptr;
  for (const auto& window : windows_) {
    if (window->handle_word_ == word && !window->destroyed_) return window.get();
  }
  return nullptr;
}

// ---- The current system -------------------------------------------------------

WindowSystem& CurrentWindowSystem() {
  if (g_system == nullptr) {
    static WindowSystem without_input;
    g_system = &without_input;
  }
  return *g_system;
}

void UseWindowSystem(WindowSystem* system) { g_system = system; }

ScopedWindowSystem::ScopedWindowSystem(WindowSystem& system) : previous_(g_system) {
  g_system = &system;
}

ScopedWindowSystem::~ScopedWindowSystem() { g_system = previous_; }
