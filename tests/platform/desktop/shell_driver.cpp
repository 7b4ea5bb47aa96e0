#include "tests/platform/desktop/shell_driver.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "compiler/messages.h"
#include "platform/os/profile.h"
#include "shell/config_dialog.h"
#include "shell/main_window.h"

namespace {

constexpr std::chrono::seconds kStepTime{5};
char instance_token;

// Each run starts as a fresh program would: the shell's globals as at start.
void ResetShellGlobals() {
  s = 0;
  MainWindow = nullptr;
  hInstance = nullptr;
  DT[0] = '\0';
  TXTED[0] = '\0';
  Start = 0;
  Title = 0;
}

}  // namespace

ShellDriver::ShellDriver(Programs programs)
    : desktop_(programs == Programs::Started ? nullptr : &programs_) {
  ResetShellGlobals();
}

ShellDriver::~ShellDriver() { desktop_.input().SetWaitHook({}); }

ShellDriver& ShellDriver::Then(std::string description, Step step) {
  PendingStep pending;
  pending.description = std::move(description);
  pending.step = std::move(step);
  steps_.push_back(std::move(pending));
  return *this;
}

int ShellDriver::Run() {
  desktop_.input().SetWaitHook([this] { OnWait(); });
  int code = WINMAIN(&instance_token, nullptr, "", SW_SHOWNORMAL);
  desktop_.input().SetWaitHook({});
  if (!steps_.empty()) ADD_FAILURE() << "the program ended before the step: " << steps_.front().description;
  return code;
}

void ShellDriver::OnWait() {
  if (steps_.empty()) {
    ADD_FAILURE() << "the program still waits for input after the last step";
    desktop_.input().EndInput();
    return;
  }
  PendingStep& pending = steps_.front();
  auto now = std::chrono::steady_clock::now();
  if (!pending.started) {
    pending.started = true;
    pending.deadline = now + kStepTime;
  }
  if (pending.step()) {
    steps_.pop_front();
    return;
  }
  if (now > pending.deadline) {
    ADD_FAILURE() << "timed out at the step: " << pending.description;
    desktop_.input().EndInput();
  }
}

// The main window as the user sees it: also while the welcome message is
// shown, before the program has stored its handle in MainWindow.
HWND ShellDriver::MainModelWindow() const {
  for (HWND window : desktop_.system().Windows()) {
    if (window->kind() == WindowKind::TopLevel) return window;
  }
  return nullptr;
}

QWidget* ShellDriver::MainWidget() const { return desktop_.view().WidgetOf(MainModelWindow()); }

QPushButton* ShellDriver::MainButton(int id) const {
  return qobject_cast<QPushButton*>(desktop_.view().ControlWidget(MainModelWindow(), id));
}

MessageBoxWidget* ShellDriver::ShownMessageBox() const {
  MessageBoxWidget* box = desktop_.view().MessageBoxOf(desktop_.system().TopMessageBox());
  return box != nullptr && box->isVisible() ? box : nullptr;
}

HWND ShellDriver::RunningDialog() const {
  HWND active = desktop_.system().ActiveWindow();
  return active != nullptr && active->kind() == WindowKind::Dialog ? active : nullptr;
}

QWidget* ShellDriver::ShownDialog() const {
  QWidget* widget = desktop_.view().WidgetOf(RunningDialog());
  return widget != nullptr && widget->isVisible() ? widget : nullptr;
}

void ShellDriver::Click(QWidget* widget, Qt::MouseButton button) {
  QTest::mouseClick(widget, button, Qt::NoModifier, widget->rect().center());
}

// Keys go where a user's keys go: to the widget with the keyboard focus.
void ShellDriver::PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) focus = QApplication::activeWindow();
  if (focus == nullptr) {
    ADD_FAILURE() << "no widget has the keyboard focus";
    return;
  }
  QTest::keyClick(focus, key, modifiers);
}

void ShellDriver::Type(const QString& text) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == nullptr) {
    ADD_FAILURE() << "no widget has the keyboard focus";
    return;
  }
  QTest::keyClicks(focus, text);
}

QMenu* ShellDriver::OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

bool ShellDriver::ChooseMenuItem(const QString& text) {
  QMenu* menu = OpenMenu();
  if (menu == nullptr) return false;
  for (QAction* action : menu->actions()) {
    if (action->text() == text) {
      QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
      return true;
    }
  }
  ADD_FAILURE() << "the menu has no item " << text.toStdString();
  return false;
}

void ShellDriver::Screenshot(QWidget* widget, const std::string& name) {
  QString folder = QStringLiteral(QUILLMARK_BINARY_DIR "/screenshots");
  QDir().mkpath(folder);
  QString path = folder + "/" + QString::fromStdString(name) + ".png";
  EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

ShellDriver::Step AnswerBox(ShellDriver& driver, int answer) {
  return [&driver, answer] {
    MessageBoxWidget* box = driver.ShownMessageBox();
    if (box == nullptr || box->ButtonFor(answer) == nullptr) return false;
    ShellDriver::Click(box->ButtonFor(answer));
    return true;
  };
}

ShellDriver::Step ClickMainButton(ShellDriver& driver, int id) {
  return [&driver, id] {
    QPushButton* button = driver.MainButton(id);
    if (button == nullptr || !button->isVisible() || driver.ShownMessageBox() != nullptr) return false;
    ShellDriver::Click(button);
    return true;
  };
}

ShellDriver::Step OnMainWindow(ShellDriver& driver, std::function<void()> act) {
  return [&driver, act = std::move(act)] {
    if (driver.ShownMessageBox() != nullptr || MainWindow == nullptr) return false;
    act();
    return true;
  };
}

ShellDriver::Step RightClickMainWindow(ShellDriver& driver) {
  return OnMainWindow(driver, [&driver] { ShellDriver::Click(driver.MainButton(1100), Qt::RightButton); });
}

ShellDriver& DismissWelcome(ShellDriver& driver) {
  return driver.Then("dismiss the welcome message", AnswerBox(driver, IDOK));
}

void EndWithExit(ShellDriver& driver) {
  driver.Then("press Exit", ClickMainButton(driver, 1107))
      .Then("answer Yes to the question", AnswerBox(driver, IDYES));
}

std::string SettingsFileText() {
  std::ifstream in(ProfilePath(IniName), std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
