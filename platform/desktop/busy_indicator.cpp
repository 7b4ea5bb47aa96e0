#include "platform/desktop/busy_indicator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>

BusyIndicator::~BusyIndicator() {
  wait_ = false;
  capture_ = nullptr;
  Apply(false);
}

void BusyIndicator::SetWaitCursor(bool wait) {
  wait_ = wait;
  Apply();
}

void BusyIndicator::SetCapture(QWidget* window) {
  capture_ = window;
  Apply();
}

void BusyIndicator::MessageBoxOpened() {
  ++open_boxes_;
  Apply();
}

void BusyIndicator::MessageBoxClosed() {
  if (open_boxes_ > 0) --open_boxes_;
  Apply();
}

void BusyIndicator::Apply(bool flush) {
  bool show_wait = wait_ && open_boxes_ == 0;
  if (show_wait != cursor_shown_) {
    if (show_wait) {
      QApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
      QApplication::restoreOverrideCursor();
    }
    cursor_shown_ = show_wait;
  }
  QWidget* grab = open_boxes_ == 0 ? capture_.data() : nullptr;
  if (grab != nullptr && !grab->isVisible()) grab = nullptr;
  if (grab != grabbed_) {
    if (grabbed_ != nullptr) grabbed_->releaseMouse();
    if (grab != nullptr) grab->grabMouse();
    grabbed_ = grab;
  }
  // A build does not return to the event loop until it ends; without this
  // the window system would see the cursor only after the build. User
  // input stays queued for the program's next wait.
  if (flush) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
