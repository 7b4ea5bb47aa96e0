// The widget that stands for a top-level window or a modal dialog of the
// model: a fixed-size window, filled with its class's background, whose
// close, right click and minimize go back to the model instead of acting.
#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

#include "platform/desktop/window_events.h"
#include "platform/win_types.h"

class WindowWidget : public QWidget {
 public:
  WindowWidget(HWND window, QWidget* owner, Qt::WindowFlags flags, WindowEvents& events);

  HWND window() const { return window_; }
  // Fills the client area before the controls are drawn (the class's brush).
  void SetBackground(std::optional<QColor> color) { background_ = color; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  HWND window_;
  WindowEvents& events_;
  void ReportFrame();

  std::optional<QColor> background_;
  bool frame_reported_ = false;
};
