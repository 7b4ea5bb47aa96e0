// The wait cursor and the mouse capture that the program holds while a
// build runs, drawn on the desktop: Qt's override cursor and a mouse grab.
//
// A message box shown meanwhile (a build's error) must be answerable, so
// both are lifted while a box is open and put back when it closes.
#pragma once

#include <QPointer>
#include <QWidget>

class BusyIndicator {
 public:
  BusyIndicator() = default;
  ~BusyIndicator();
  BusyIndicator(const BusyIndicator&) = delete;
  BusyIndicator& operator=(const BusyIndicator&) = delete;

  void SetWaitCursor(bool wait);
  // The window that captured the mouse, or nullptr when released.
  void SetCapture(QWidget* window);
  void MessageBoxOpened();
  void MessageBoxClosed();

  bool wait_cursor_shown() const { return cursor_shown_; }
  QWidget* grabbing() const { return grabbed_; }

 private:
  void Apply(bool flush = true);

  bool wait_ = false;
  QPointer<QWidget> capture_;
  int open_boxes_ = 0;
  bool cursor_shown_ = false;
  QPointer<QWidget> grabbed_;
};
