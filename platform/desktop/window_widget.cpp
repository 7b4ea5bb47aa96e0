#include "platform/desktop/window_widget.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QPainter>

WindowWidget::WindowWidget(HWND window, QWidget* owner, Qt::WindowFlags flags,
                           WindowEvents& events)
    : QWidget(owner, flags), window_(window), events_(events) {}

// The model decides whether the window closes (the main window asks first).
void WindowWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  events_.CloseRequested(window_);
}

void WindowWidget::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  events_.ContextMenuRequested(window_, event->globalPos());
}

// Only the window system's own changes count: the view's showMinimized()
// and showNormal() come back here too, but not as spontaneous events.
void WindowWidget::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && event->spontaneous()) {
    events_.DesktopStateChanged(window_);
  }
}

void WindowWidget::paintEvent(QPaintEvent* event) {
  if (background_) {
    QPainter painter(this);
    painter.fillRect(rect(), *background_);
  }
  QWidget::paintEvent(event);
}

// A window manager adds its frame after the window is shown; the first move
// or resize that shows a frame tells the view, once.
void WindowWidget::ReportFrame() {
  if (frame_reported_ || !isVisible() || frameGeometry().size() == size()) return;
  frame_reported_ = true;
  events_.FrameKnown(window_);
}

void WindowWidget::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  ReportFrame();
}

void WindowWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  ReportFrame();
}
