// Icons and stock objects, loaded once per window system, and the cursor
// and capture that the platform reports.
#include "platform/window_system/window_system.h"

HICON WindowSystem::LoadIcon(HINSTANCE, std::string_view name) {
  const IconImage* image = FindIcon(name);
  if (image == nullptr) return nullptr;
  for (const auto& icon : icons_) {
    if (icon->image == image) return icon.get();
  }
  icons_.push_back(std::make_unique<IconObject>(IconObject{image}));
  return icons_.back().get();
}

HGDIOBJ WindowSystem::GetStockObject(int object) {
  if (object < WHITE_BRUSH || object > NULL_BRUSH) return nullptr;
  for (const auto& stock : stock_objects_) {
    if (stock->stock == object) return stock.get();
  }
  stock_objects_.push_back(std::make_unique<GdiObject>(GdiObject{object}));
  return stock_objects_.back().get();
}

void WindowSystem::NoteCursor(SystemCursor cursor) {
  cursor_ = cursor;
  Notify([cursor](WindowView& view) { view.CursorChanged(cursor); });
}

void WindowSystem::NoteCapture(HWND window) {
  capture_ = window;
  Notify([window](WindowView& view) { view.CaptureChanged(window); });
}
