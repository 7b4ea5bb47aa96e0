// A message box of the model, drawn as a QMessageBox: its text, caption,
// icon and buttons come from the model, and its answer goes back to it.
#pragma once

#include <QMessageBox>

#include "platform/win_types.h"

class QtInput;

class MessageBoxWidget : public QMessageBox {
 public:
  // `owner` is the owner window's widget, or nullptr: the box is then
  // modal for the whole program.
  MessageBoxWidget(HWND box, QWidget* owner, QtInput& input);

  HWND box() const { return box_; }
  // The button that gives `answer` (IDOK, IDYES, IDNO), or nullptr.
  QAbstractButton* ButtonFor(int answer) const;
  // Puts the keyboard focus on the button the model has focused.
  void ShowFocus();

 protected:
  // The title bar's close: the model answers it (OK) or refuses it (Yes/No).
  void closeEvent(QCloseEvent* event) override;

 private:
  void AddButtons();

  HWND box_;
  QtInput& input_;
};
