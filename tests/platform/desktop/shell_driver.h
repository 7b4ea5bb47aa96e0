// Runs the shell window on the desktop implementation, under Qt's offscreen
// platform, and acts as its user: each step clicks, types or checks on the
// real widgets when the program waits for input.
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QWidget>

#include <chrono>
#include <deque>
#include <functional>
#include <string>

#include "platform/desktop/desktop.h"
#include "platform/desktop/message_box_widget.h"
#include "platform/window_system/recording_platform.h"
#include "tests/support/test_folder.h"

class ShellDriver {
 public:
  // A step acts and returns true, or returns false while what it needs is
  // not there yet; it is then tried again at the next wait, until its
  // deadline fails the test.
  using Step = std::function<bool()>;

  // Programs and the help viewer are recorded, not started, unless a test
  // wants them started for real.
  enum class Programs { Recorded, Started };

  explicit ShellDriver(Programs programs = Programs::Recorded);
  ~ShellDriver();

  ShellDriver& Then(std::string description, Step step);
  // Runs WINMAIN until it returns; fails the test when a step was left.
  int Run();

  Desktop& desktop() { return desktop_; }
  // The programs and the help viewer recorded.
  RecordingPlatform& programs() { return programs_; }

  // ---- What the user sees ---------------------------------------------------
  HWND MainModelWindow() const;
  QWidget* MainWidget() const;
  QPushButton* MainButton(int id) const;
  // The topmost message box once it is shown, else nullptr.
  MessageBoxWidget* ShownMessageBox() const;
  // The innermost running dialog's widget once it is shown, else nullptr.
  QWidget* ShownDialog() const;
  HWND RunningDialog() const;
  template <typename Widget>
  Widget* DialogControl(int id) const {
    return qobject_cast<Widget*>(desktop_.view().ControlWidget(RunningDialog(), id));
  }

  // ---- What the user does ---------------------------------------------------
  static void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton);
  static void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  static void Type(const QString& text);
  // The open pop-up menu, or nullptr.
  static QMenu* OpenMenu();
  // Clicks the item whose text is `text` in the open pop-up menu.
  static bool ChooseMenuItem(const QString& text);

  // Saves a picture of the widget as screenshots/NAME.png in the build tree.
  static void Screenshot(QWidget* widget, const std::string& name);

 private:
  struct PendingStep {
    std::string description;
    Step step;
    bool started = false;
    std::chrono::steady_clock::time_point deadline;
  };

  void OnWait();

  TestFolder folder_;
  RecordingPlatform programs_;
  mutable Desktop desktop_{&programs_};
  std::deque<PendingStep> steps_;
};

// Steps that most tests share.
ShellDriver::Step AnswerBox(ShellDriver& driver, int answer);
ShellDriver::Step ClickMainButton(ShellDriver& driver, int id);
// Acts once the program has stored its main window and no message box is shown.
ShellDriver::Step OnMainWindow(ShellDriver& driver, std::function<void()> act);
// A right click on the main window (on one of its buttons), once no box is shown.
ShellDriver::Step RightClickMainWindow(ShellDriver& driver);
// OK to the welcome message: how most runs start.
ShellDriver& DismissWelcome(ShellDriver& driver);
// Exit, then Yes to the question: the program ends.
void EndWithExit(ShellDriver& driver);

std::string SettingsFileText();
