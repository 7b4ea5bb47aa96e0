#include "platform/desktop/move_tracker.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>

MoveTracker::MoveTracker(QWidget* window, Done done)
    : window_(window), done_(std::move(done)), start_(window->pos()),
      had_tracking_(window->hasMouseTracking()) {
  window->installEventFilter(this);
  window->setMouseTracking(true);  // moves without a button pressed, too
  window->grabMouse(Qt::SizeAllCursor);
  window->grabKeyboard();
}

MoveTracker::~MoveTracker() {
  if (window_ != nullptr) {
    window_->removeEventFilter(this);
    window_->setMouseTracking(had_tracking_);
    window_->releaseMouse();
    window_->releaseKeyboard();
  }
}

bool MoveTracker::eventFilter(QObject*, QEvent* event) {
  if (finished_ || window_ == nullptr) return false;
  switch (event->type()) {
    case QEvent::MouseMove: {
      QPoint mouse = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
      if (last_mouse_) window_->move(window_->pos() + (mouse - *last_mouse_));
      last_mouse_ = mouse;
      return true;
    }
    case QEvent::MouseButtonPress:
      Finish(true);
      return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyRelease:
      return true;
    case QEvent::KeyPress:
      return OnKey(static_cast<QKeyEvent*>(event)->key());
    default:
      return false;
  }
}

bool MoveTracker::OnKey(int key) {
  switch (key) {
    case Qt::Key_Left:
      window_->move(window_->pos() + QPoint(-kKeyStep, 0));
      break;
    case Qt::Key_Right:
      window_->move(window_->pos() + QPoint(kKeyStep, 0));
      break;
    case Qt::Key_Up:
      window_->move(window_->pos() + QPoint(0, -kKeyStep));
      break;
    case Qt::Key_Down:
      window_->move(window_->pos() + QPoint(0, kKeyStep));
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      Finish(true);
      break;
    case Qt::Key_Escape:
      window_->move(start_);
      Finish(false);
      break;
    default:
      break;
  }
  return true;
}

void MoveTracker::Finish(bool moved) {
  finished_ = true;
  window_->releaseMouse();
  window_->releaseKeyboard();
  Done done = std::move(done_);
  done(moved ? std::optional<QPoint>(window_->pos()) : std::nullopt);
}
