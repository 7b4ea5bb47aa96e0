// A window's system menu, offered as a pop-up menu: the desktop's windows
// have no system menu that a program can edit, so the model's own menu (the
// standard items as the model keeps them, with the program's changes) is
// shown on a right click and on Alt+Space.
#pragma once

#include <QMenu>
#include <QPoint>

#include <functional>

#include "platform/window_system/window_object.h"

// A menu with the items of `menu` (grayed items disabled, '&' marking the
// mnemonic, the text after a tab as the shortcut's name). Choosing an item
// calls `choose` with its command. The menu deletes itself when it closes.
QMenu* MakeSystemMenuPopup(const MenuObject& menu, QWidget* parent,
                           std::function<void(UINT command)> choose);
