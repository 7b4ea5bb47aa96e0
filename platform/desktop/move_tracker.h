// Carries out the system menu's Move: the window follows the mouse (or the
// arrow keys) until a click or Enter puts it down, or Esc puts it back.
#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class MoveTracker : public QObject {
 public:
  // Called once when the move ends: the window's new frame position, or
  // nothing when the move was cancelled (the window is back in place).
  using Done = std::function<void(std::optional<QPoint> position)>;

  MoveTracker(QWidget* window, Done done);
  ~MoveTracker() override;

  // Pixels an arrow key moves the window.
  static constexpr int kKeyStep = 8;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool OnKey(int key);
  void Finish(bool moved);

  QPointer<QWidget> window_;
  Done done_;
  QPoint start_;
  bool had_tracking_;
  std::optional<QPoint> last_mouse_;
  bool finished_ = false;
};
