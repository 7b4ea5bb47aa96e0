// Builds the widget of a top-level window or a modal dialog of the model
// from its template: the frame its styles ask for, the template's font, the
// client area's fixed size and the controls, all converted from dialog
// units with that font's base units.
#pragma once

#include <QPoint>
#include <QWidget>

#include <utility>
#include <vector>

#include "platform/desktop/dialog_units.h"
#include "platform/desktop/window_events.h"
#include "platform/desktop/window_widget.h"
#include "platform/window_system/window_object.h"

struct BuiltWindow {
  WindowWidget* widget = nullptr;
  BaseUnits units;
  std::vector<std::pair<HWND, QWidget*>> controls;  // in template order
};

// `owner` is the owner window's widget (a dialog's owner), or nullptr.
BuiltWindow BuildWindow(HWND window, QWidget* owner, WindowEvents& events);

Qt::WindowFlags WindowFlagsFor(const WindowObject& window);

// Where the window's frame goes, in global pixels: a window without owner is
// placed relative to the screen's available area, a dialog relative to its
// owner's client area; `size` is the whole frame's (the window manager's
// title bar included), so that all of it is kept on the screen.
QPoint PlacementOf(const WindowObject& window, BaseUnits units, const QWidget* owner, QSize size);
// The other way: the model's position, in dialog units, of a frame at
// `frame_position`.
QPoint DialogPositionOf(QPoint frame_position, BaseUnits units, const QWidget* owner);
