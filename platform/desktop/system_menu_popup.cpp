#include "platform/desktop/system_menu_popup.h"

#include <QAction>

#include "platform/desktop/control_widgets.h"

QMenu* MakeSystemMenuPopup(const MenuObject& menu, QWidget* parent,
                           std::function<void(UINT command)> choose) {
  auto* popup = new QMenu(parent);
  popup->setAttribute(Qt::WA_DeleteOnClose);
  for (const MenuItem& item : menu.items()) {
    if (item.separator()) {
      popup->addSeparator();
      continue;
    }
    QAction* action = popup->addAction(ToQString(item.text));
    action->setEnabled(!item.grayed());
    action->setData(item.id);
    UINT command = item.id;
    QObject::connect(action, &QAction::triggered, popup, [choose, command] { choose(command); });
  }
  return popup;
}
