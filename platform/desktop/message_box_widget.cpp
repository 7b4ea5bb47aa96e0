#include "platform/desktop/message_box_widget.h"

#include <QCloseEvent>
#include <QPushButton>
#include <QVariant>

#include "platform/desktop/control_widgets.h"
#include "platform/desktop/qt_input.h"
#include "platform/window_system/window_object.h"
#include "platform/window_system/window_system.h"

namespace {

constexpr char kAnswerProperty[] = "qlk_answer";

QMessageBox::Icon IconFor(UINT flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONINFORMATION:
      return QMessageBox::Information;
    case MB_ICONSTOP:
      return QMessageBox::Critical;
    case MB_ICONQUESTION:
      return QMessageBox::Question;
    default:
      return QMessageBox::NoIcon;
  }
}

QMessageBox::StandardButton StandardButtonFor(int answer) {
  switch (answer) {
    case IDYES:
      return QMessageBox::Yes;
    case IDNO:
      return QMessageBox::No;
    default:
      return QMessageBox::Ok;
  }
}

}  // namespace

MessageBoxWidget::MessageBoxWidget(HWND box, QWidget* owner, QtInput& input)
    : QMessageBox(owner), box_(box), input_(input) {
  setWindowTitle(ToQString(box->caption()));
  setTextFormat(Qt::PlainText);
  setText(ToQString(box->text()));
  setIcon(IconFor(box->box_flags()));
  AddButtons();
  setWindowModality(owner != nullptr ? Qt::WindowModal : Qt::ApplicationModal);
  // Qt closes the box as it reports the click; the model ends it anyway, and
  // the desktop shows it again should the model refuse the answer.
  connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
    input_.PressButton(box_, button->property(kAnswerProperty).toInt());
  });
}

void MessageBoxWidget::AddButtons() {
  for (int answer : MessageBoxButtons(box_->box_flags())) {
    QPushButton* button = addButton(StandardButtonFor(answer));
    button->setProperty(kAnswerProperty, answer);
  }
}

QAbstractButton* MessageBoxWidget::ButtonFor(int answer) const {
  for (QAbstractButton* button : buttons()) {
    if (button->property(kAnswerProperty).toInt() == answer) return button;
  }
  return nullptr;
}

void MessageBoxWidget::ShowFocus() {
  QAbstractButton* focused = ButtonFor(box_->focus_button());
  if (auto* push = qobject_cast<QPushButton*>(focused)) setDefaultButton(push);
  if (focused != nullptr) focused->setFocus(Qt::OtherFocusReason);
}

void MessageBoxWidget::closeEvent(QCloseEvent* event) {
  event->ignore();
  input_.Close(box_);
}
