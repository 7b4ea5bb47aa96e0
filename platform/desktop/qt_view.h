// The desktop's view of the window model: every top-level window, dialog
// and message box the model holds becomes a Qt widget, kept in step with
// the model as it reports its changes. The view only draws; what the user
// does goes to the QtInput, which hands it to the model.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <unordered_map>

#include "platform/desktop/busy_indicator.h"
#include "platform/desktop/dialog_units.h"
#include "platform/desktop/focus_reporter.h"
#include "platform/desktop/message_box_widget.h"
#include "platform/desktop/move_tracker.h"
#include "platform/desktop/qt_input.h"
#include "platform/desktop/window_events.h"
#include "platform/desktop/window_widget.h"
#include "platform/window_system/window_view.h"

class QtView : public WindowView, public WindowEvents {
 public:
  explicit QtView(QtInput& input);
  ~QtView() override;
  QtView(const QtView&) = delete;
  QtView& operator=(const QtView&) = delete;

  // ---- WindowView ----------------------------------------------------------
  void WindowCreated(HWND window) override;
  void WindowStateChanged(HWND window) override;
  void EnabledChanged(HWND window) override;
  void TextChanged(HWND window) override;
  void FocusChanged(HWND focus) override;
  void WindowDestroyed(HWND window) override;
  void MessageBoxOpened(HWND box) override;
  void MessageBoxClosed(HWND box, int result) override;
  void CursorChanged(SystemCursor cursor) override;
  void CaptureChanged(HWND window) override;

  // ---- WindowEvents --------------------------------------------------------
  void CloseRequested(HWND window) override;
  void ContextMenuRequested(HWND window, QPoint global_position) override;
  void DesktopStateChanged(HWND window) override;
  void FrameKnown(HWND window) override;

  // Pops up the window's system menu at a global position.
  void ShowSystemMenu(HWND window, QPoint global_position);
  // Shows again what the desktop changed on its own when the model refused
  // the user's input (a message box Qt closed as it was clicked, a window
  // the window manager minimized).
  void ShowModelState();

  // ---- Queries (the key filter, tests) ---------------------------------------
  // The model's window, dialog or message box that `top_level` draws.
  HWND ModelWindowOf(const QWidget* top_level) const;
  // The widget of a window, dialog or message box; nullptr if none.
  QWidget* WidgetOf(HWND window) const;
  // The widget of control `id` of a window or dialog.
  QWidget* ControlWidget(HWND window, int id) const;
  MessageBoxWidget* MessageBoxOf(HWND box) const;
  // The font base units a window's dialog units are measured in.
  BaseUnits UnitsOf(HWND window) const;
  bool Moving(HWND window) const;
  const BusyIndicator& busy() const { return busy_; }

 private:
  struct Shown {
    QPointer<WindowWidget> widget;
    BaseUnits units;
    DialogRect placed;  // the model's rectangle the widget was last placed at
    bool ever_shown = false;
    std::unique_ptr<MoveTracker> move;
  };

  Shown* Find(HWND window);
  const Shown* Find(HWND window) const;
  QWidget* OwnerWidget(HWND window) const;
  void ConnectControl(HWND control, QWidget* widget);
  void ApplyState(HWND window, Shown& shown);
  void Place(HWND window, Shown& shown);
  void MoveFrame(HWND window, Shown& shown);
  void FollowTracking(HWND window, Shown& shown);
  void EndMove(HWND window, std::optional<QPoint> position);
  void FocusControl(HWND focus);
  void ShowEnterButton(HWND window);

  QtInput& input_;
  std::unordered_map<HWND, Shown> windows_;
  std::unordered_map<HWND, QPointer<QWidget>> controls_;
  std::unordered_map<HWND, QPointer<MessageBoxWidget>> boxes_;
  FocusReporter focus_reporter_{input_};
  BusyIndicator busy_;
};
