// System menus: the standard items, graying them as the window's state
// changes, and the program's edits.
#include <algorithm>
#include <iterator>

#include "platform/window_system/window_system.h"

namespace {

struct StandardItem {
  UINT id;
  const char* text;
};

// The items of an overlapped window, in the original platform's order, so
// that programs that edit the menu by position find what they expect
// (position 4 is Maximize). id 0 is a separator.
constexpr StandardItem kWindowMenu[] = {
    {SC_RESTORE, "&Restore"},  {SC_MOVE, "&Move"},           {SC_SIZE, "&Size"},
    {SC_MINIMIZE, "Mi&nimize"}, {SC_MAXIMIZE, "Ma&ximize"},   {0, ""},
    {SC_CLOSE, "&Close\tAlt+F4"}, {0, ""}, {SC_TASKLIST, "S&witch To...\tCtrl+Esc"},
};

// The items of a pop-up window such as a dialog.
constexpr StandardItem kPopupMenu[] = {
    {SC_MOVE, "&Move"},
    {SC_CLOSE, "&Close\tAlt+F4"},
};

// Whether a standard command makes sense in the window's state; items of
// the program's own are left as the program made them.
bool Available(const WindowObject& window, UINT id, bool& standard) {
  standard = true;
  ShowState state = window.show_state();
  StyleBits style = window.style();
  switch (id) {
    case SC_RESTORE:
      return state == ShowState::Minimized || state == ShowState::Maximized;
    case SC_MOVE:
      return state != ShowState::Maximized;
    case SC_SIZE:
      return (style & WS_THICKFRAME) && state != ShowState::Minimized &&
             state != ShowState::Maximized;
    case SC_MINIMIZE:
      return (style & WS_MINIMIZEBOX) && state != ShowState::Minimized;
    case SC_MAXIMIZE:
      return (style & WS_MAXIMIZEBOX) && state != ShowState::Maximized;
    case SC_CLOSE:
    case SC_TASKLIST:
      return true;
    default:
      standard = false;
      return true;
  }
}

}  // namespace

void WindowSystem::SetStandardSystemMenu(HWND window) {
  window->has_system_menu_ = (window->style_ & WS_SYSMENU) != 0;
  window->system_menu_.window_ = window;
  window->system_menu_.items_.clear();
  if (!window->has_system_menu_) return;
  bool popup = (window->style_ & WS_POPUP) != 0;
  const StandardItem* begin = popup ? std::begin(kPopupMenu) : std::begin(kWindowMenu);
  const StandardItem* end = popup ? std::end(kPopupMenu) : std::end(kWindowMenu);
  for (const StandardItem* item = begin; item != end; ++item) {
    UINT flags = item->id == 0 ? MF_SEPARATOR : MF_STRING;
    window->system_menu_.items_.push_back({flags, item->id, item->text});
  }
  UpdateSystemMenu(window);
}

void WindowSystem::UpdateSystemMenu(HWND window) {
  if (!window->has_system_menu_) return;
  bool changed = false;
  for (MenuItem& item : window->system_menu_.items_) {
    if (item.separator()) continue;
    bool standard = false;
    bool available = Available(*window, item.id, standard);
    if (!standard) continue;
    UINT flags = available ? (item.flags & ~MF_GRAYED) : (item.flags | MF_GRAYED);
    changed = changed || flags != item.flags;
    item.flags = flags;
  }
  if (changed) {
    NotifyWindow(window, [window](WindowView& view) { view.SystemMenuChanged(window); });
  }
}

HMENU WindowSystem::GetSystemMenu(HWND window, BOOL revert) {
  if (!IsWindow(window) || !window->has_system_menu_) return nullptr;
  if (revert) {
    SetStandardSystemMenu(window);
    NotifyWindow(window, [window](WindowView& view) { view.SystemMenuChanged(window); });
    return nullptr;
  }
  return &window->system_menu_;
}

BOOL WindowSystem::DeleteMenu(HMENU menu, UINT position, UINT flags) {
  if (menu == nullptr || !IsWindow(menu->window_)) return FALSE;
  std::vector<MenuItem>& items = menu->items_;
  auto found = items.end();
  if (flags & MF_BYPOSITION) {
    if (position < items.size()) found = items.begin() + position;
  } else {
    found = std::find_if(items.begin(), items.end(), [position](const MenuItem& item) {
      return !item.separator() && item.id == position;
    });
  }
  if (found == items.end()) return FALSE;
  items.erase(found);
  HWND window = menu->window_;
  NotifyWindow(window, [window](WindowView& view) { view.SystemMenuChanged(window); });
  return TRUE;
}

BOOL WindowSystem::AppendMenu(HMENU menu, UINT flags, UINT id, const char* text) {
  if (menu == nullptr || !IsWindow(menu->window_)) return FALSE;
  bool separator = (flags & MF_SEPARATOR) != 0;
  menu->items_.push_back({flags, separator ? 0u : id, separator || text == nullptr ? "" : text});
  HWND window = menu->window_;
  NotifyWindow(window, [window](WindowView& view) { view.SystemMenuChanged(window); });
  return TRUE;
}
