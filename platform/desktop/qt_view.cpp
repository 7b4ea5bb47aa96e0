#include "platform/desktop/qt_view.h"

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include "platform/desktop/control_widgets.h"
#include "platform/desktop/system_menu_popup.h"
#include "platform/desktop/window_builder.h"
#include "platform/window_system/window_system.h"

QtView::QtView(QtInput& input) : input_(input) {
  input_.SetRefusedHandler([this] { ShowModelState(); });
}

QtView::~QtView() {
  input_.SetRefusedHandler({});
  for (auto& [box, widget] : boxes_) delete widget.data();
  for (auto& [window, shown] : windows_) {
    shown.move.reset();
    delete shown.widget.data();
  }
}

QtView::Shown* QtView::Find(HWND window) {
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : &found->second;
}

const QtView::Shown* QtView::Find(HWND window) const {
  auto found = windows_.find(window);
  return found == windows_.end() ? nullptr : &found->second;
}

QWidget* QtView::OwnerWidget(HWND window) const { return WidgetOf(window->owner()); }

// ---- Windows and dialogs -------------------------------------------------------

void QtView::WindowCreated(HWND window) {
  if (window->kind() != WindowKind::TopLevel && window->kind() != WindowKind::Dialog) return;
  QWidget* owner = OwnerWidget(window);
  BuiltWindow built = BuildWindow(window, owner, *this);
  if (window->kind() == WindowKind::Dialog) {
    bool system_modal = (window->style() & DS_SYSMODAL) != 0 || owner == nullptr;
    built.widget->setWindowModality(system_modal ? Qt::ApplicationModal : Qt::WindowModal);
  }
  for (auto& [control, widget] : built.controls) {
    controls_[control] = widget;
    ConnectControl(control, widget);
  }
  Shown& shown = windows_[window];
  shown.widget = built.widget;
  shown.units = built.units;
  Place(window, shown);
  ShowEnterButton(window);
}

void QtView::ConnectControl(HWND control, QWidget* widget) {
  HWND window = control->parent();
  int id = control->id();
  if (widget->focusPolicy() != Qt::NoFocus) focus_reporter_.Watch(widget, control);
  if (auto* button = qobject_cast<QPushButton*>(widget)) {
    QObject::connect(button, &QPushButton::clicked, button,
                     [this, window, id] { input_.PressButton(window, id); });
  } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
    QObject::connect(field, &QLineEdit::textEdited, field, [this, window, id](const QString& text) {
      input_.TypeText(window, id, ToModelString(text));
    });
  }
}

void QtView::WindowStateChanged(HWND window) {
  Shown* shown = Find(window);
  if (shown == nullptr || shown->widget == nullptr) return;
  Place(window, *shown);
  ApplyState(window, *shown);
  FollowTracking(window, *shown);
}

// The frame goes where the model's rectangle says, kept on the screen with
// the window manager's frame (title bar) counted once it is known.
void QtView::Place(HWND window, Shown& shown) {
  if (shown.ever_shown && shown.placed == window->rect()) return;
  MoveFrame(window, shown);
  shown.placed = window->rect();
}

void QtView::MoveFrame(HWND window, Shown& shown) {
  QWidget* widget = shown.widget;
  QSize frame = widget->frameGeometry().size().expandedTo(widget->size());
  widget->move(PlacementOf(*window, shown.units, OwnerWidget(window), frame));
}

// Placed before its frame was known, the window may reach below the screen
// by the height of its title bar: it is placed again, once.
void QtView::FrameKnown(HWND window) {
  Shown* shown = Find(window);
  if (shown == nullptr || shown->widget == nullptr || shown->move != nullptr) return;
  if (shown->placed != window->rect()) return;
  MoveFrame(window, *shown);
}

void QtView::ApplyState(HWND window, Shown& shown) {
  WindowWidget* widget = shown.widget;
  switch (window->show_state()) {
    case ShowState::Hidden:
      widget->hide();
      return;
    case ShowState::Minimized:
      if (!widget->isMinimized()) widget->showMinimized();
      return;
    case ShowState::Maximized:
      if (!widget->isMaximized()) widget->showMaximized();
      return;
    case ShowState::Normal:
      if (widget->isMinimized() || widget->isMaximized()) {
        widget->showNormal();
      } else if (!widget->isVisible()) {
        widget->show();
      }
      break;
  }
  if (!shown.ever_shown) {
    shown.ever_shown = true;
    widget->raise();
    widget->activateWindow();
  }
  FocusControl(window->focus());
}

void QtView::FollowTracking(HWND window, Shown& shown) {
  if (window->tracking() != SC_MOVE) {
    shown.move.reset();
    return;
  }
  if (shown.move != nullptr) return;
  shown.move = std::make_unique<MoveTracker>(
      shown.widget, [this, window](std::optional<QPoint> position) { EndMove(window, position); });
}

// Tells the model where the user put the window; a cancelled move ends at
// the old place.
void QtView::EndMove(HWND window, std::optional<QPoint> position) {
  Shown* shown = Find(window);
  if (shown == nullptr) return;
  DialogRect rect = window->rect();
  if (position) {
    QPoint units = DialogPositionOf(*position, shown->units, OwnerWidget(window));
    rect.x = units.x();
    rect.y = units.y();
  }
  shown->placed = rect;  // where the widget already is: it stays there
  input_.MoveWindow(window, rect.x, rect.y);
}

void QtView::EnabledChanged(HWND window) {
  if (window->kind() != WindowKind::Control && window->enabled() && window->focus() == window) {
    FocusControl(window);
  }
  // A window's owner is disabled while a modal box or dialog runs; Qt's
  // window modality shows that, so only controls are drawn disabled.
  auto control = controls_.find(window);
  if (control != controls_.end() && control->second != nullptr) {
    control->second->setEnabled(window->enabled());
  }
}

void QtView::TextChanged(HWND window) {
  if (window->kind() != WindowKind::Control) {
    if (QWidget* widget = WidgetOf(window)) widget->setWindowTitle(ToQString(window->caption()));
    return;
  }
  auto control = controls_.find(window);
  if (control == controls_.end() || control->second == nullptr) return;
  // The field already shows what the user typed since.
  if (input_.TypingPending(window->parent(), window->id())) return;
  SetControlText(control->second, ToQString(window->text()));
}

void QtView::FocusChanged(HWND focus) {
  if (focus->kind() == WindowKind::MessageBox) {
    if (MessageBoxWidget* box = MessageBoxOf(focus)) box->ShowFocus();
    return;
  }
  FocusControl(focus);
  ShowEnterButton(focus->kind() == WindowKind::Control ? focus->parent() : focus);
}

// In a dialog the button that Enter presses is drawn as the default one: the
// focused push button, or OK while the focus is in a field.
void QtView::ShowEnterButton(HWND window) {
  if (window == nullptr || window->kind() != WindowKind::Dialog) return;
  HWND enter = EnterButtonOf(*window);
  for (HWND control : window->children()) {
    if (auto* button = qobject_cast<QPushButton*>(WidgetOf(control))) button->setDefault(control == enter);
  }
}

void QtView::FocusControl(HWND focus) {
  if (focus == nullptr) return;
  if (focus->kind() == WindowKind::Control) {
    if (QWidget* widget = WidgetOf(focus)) widget->setFocus(Qt::OtherFocusReason);
    return;
  }
  if (focus->kind() != WindowKind::TopLevel) {
    if (QWidget* widget = WidgetOf(focus)) widget->setFocus(Qt::OtherFocusReason);
    return;
  }
  // A window that holds the focus itself (the main window) gets it on its
  // first tab stop, as the desktop gives an activated window's focus to its
  // first control; the model is told, so that both agree on it.
  for (HWND control : focus->children()) {
    QWidget* widget = WidgetOf(control);
    if (widget == nullptr || widget->focusPolicy() == Qt::NoFocus || !(control->style() & WS_TABSTOP)) continue;
    if (!control->enabled() || !control->visible()) continue;
    widget->setFocus(Qt::OtherFocusReason);
    // Behind a modal box the model takes no focus; it is told once the
    // window is enabled again.
    if (focus->enabled()) input_.SetFocus(control);
    return;
  }
}

void QtView::WindowDestroyed(HWND window) {
  for (HWND control : window->children()) controls_.erase(control);
  auto found = windows_.find(window);
  if (found == windows_.end()) return;
  found->second.move.reset();
  delete found->second.widget.data();
  windows_.erase(found);
}

// ---- Message boxes ---------------------------------------------------------------

void QtView::MessageBoxOpened(HWND box) {
  auto* widget = new MessageBoxWidget(box, OwnerWidget(box), input_);
  boxes_[box] = widget;
  busy_.MessageBoxOpened();
  widget->show();
  widget->raise();
  widget->activateWindow();
  widget->ShowFocus();
}

void QtView::MessageBoxClosed(HWND box, int) {
  auto found = boxes_.find(box);
  if (found == boxes_.end()) return;
  delete found->second.data();
  boxes_.erase(found);
  busy_.MessageBoxClosed();
  // The keyboard goes back to the window the box was shown for.
  if (QWidget* owner = OwnerWidget(box); owner != nullptr && boxes_.empty()) owner->activateWindow();
}

// ---- Cursor and capture ------------------------------------------------------------

void QtView::CursorChanged(SystemCursor cursor) { busy_.SetWaitCursor(cursor == SystemCursor::Wait); }

void QtView::CaptureChanged(HWND window) {
  if (window != nullptr && window->kind() == WindowKind::Control) window = window->parent();
  busy_.SetCapture(WidgetOf(window));
}

// ---- What the window widgets report ------------------------------------------------

void QtView::CloseRequested(HWND window) { input_.Close(window); }

void QtView::ContextMenuRequested(HWND window, QPoint global_position) {
  ShowSystemMenu(window, global_position);
}

// The window manager minimized or restored the window: the model is asked
// with the system commands the title bar's buttons stand for.
void QtView::DesktopStateChanged(HWND window) {
  Shown* shown = Find(window);
  if (shown == nullptr || shown->widget == nullptr) return;
  bool minimized = shown->widget->isMinimized();
  bool model_minimized = window->show_state() == ShowState::Minimized;
  if (minimized && !model_minimized) input_.ChooseSystemCommand(window, SC_MINIMIZE);
  if (!minimized && model_minimized) input_.ChooseSystemCommand(window, SC_RESTORE);
}

void QtView::ShowSystemMenu(HWND window, QPoint global_position) {
  Shown* shown = Find(window);
  if (shown == nullptr || shown->widget == nullptr || window->system_menu() == nullptr) return;
  QMenu* popup = MakeSystemMenuPopup(*window->system_menu(), shown->widget,
                                     [this, window](UINT command) {
                                       input_.ChooseSystemCommand(window, command);
                                     });
  popup->popup(global_position);
}

void QtView::ShowModelState() {
  for (auto& [window, shown] : windows_) {
    if (shown.widget != nullptr) ApplyState(window, shown);
  }
  for (auto& [box, widget] : boxes_) {
    if (widget == nullptr) continue;
    if (!widget->isVisible()) widget->show();
    widget->ShowFocus();
  }
}

// ---- Queries ---------------------------------------------------------------------

HWND QtView::ModelWindowOf(const QWidget* top_level) const {
  if (top_level == nullptr) return nullptr;
  for (const auto& [window, shown] : windows_) {
    if (shown.widget == top_level) return window;
  }
  for (const auto& [box, widget] : boxes_) {
    if (widget == top_level) return box;
  }
  return nullptr;
}

QWidget* QtView::WidgetOf(HWND window) const {
  if (window == nullptr) return nullptr;
  if (const Shown* shown = Find(window)) return shown->widget;
  if (auto box = boxes_.find(window); box != boxes_.end()) return box->second;
  if (auto control = controls_.find(window); control != controls_.end()) return control->second;
  return nullptr;
}

QWidget* QtView::ControlWidget(HWND window, int id) const {
  if (window == nullptr) return nullptr;
  for (HWND control : window->children()) {
    if (control->id() == id) return WidgetOf(control);
  }
  return nullptr;
}

MessageBoxWidget* QtView::MessageBoxOf(HWND box) const {
  auto found = boxes_.find(box);
  return found == boxes_.end() ? nullptr : found->second.data();
}

BaseUnits QtView::UnitsOf(HWND window) const {
  const Shown* shown = Find(window);
  return shown != nullptr ? shown->units : BaseUnits{};
}

bool QtView::Moving(HWND window) const {
  const Shown* shown = Find(window);
  return shown != nullptr && shown->move != nullptr;
}
