// The objects of the window model as a view sees them: windows (top-level
// windows, modal dialogs, their controls and message boxes), system menus,
// icons and stock objects. Views and tests read them through the const
// accessors; only the WindowSystem changes them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"
#include "platform/window_system/window_class.h"
#include "resources/dialog_templates.h"
#include "resources/icons.h"

enum class WindowKind {
  TopLevel,    // made by CreateDialog
  Dialog,      // made and run by DialogBox
  Control,     // a child of one of the two, made from a control template
  MessageBox,  // made and run by MessageBox
};

enum class ShowState { Hidden, Normal, Minimized, Maximized };

// A position and size in dialog units of the window's template font (for a
// control, of its parent's font), relative to the parent's client area for
// a control and, for the others, as the template gives it: a dialog's
// position is relative to its owner's client area, a window without owner's
// relative to the screen. A message box has no template: its rectangle is 0.
struct DialogRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const DialogRect&, const DialogRect&) = default;
};

struct MenuItem {
  UINT flags = MF_STRING;  // MF_STRING or MF_SEPARATOR, possibly with MF_GRAYED
  UINT id = 0;             // the WM_SYSCOMMAND wParam it sends; 0 for a separator
  std::string text;        // '&' marks the mnemonic; "\t" leads the shortcut's name
  bool separator() const { return (flags & MF_SEPARATOR) != 0; }
  bool grayed() const { return (flags & (MF_GRAYED | MF_DISABLED)) != 0; }
};

// A window's system menu. The standard items are grayed and ungrayed by the
// model as the window's state changes (Restore only when not normal, and so
// on); a grayed item cannot be chosen.
struct MenuObject {
 public:
  HWND window() const { return window_; }
  const std::vector<MenuItem>& items() const { return items_; }

 private:
  friend class WindowSystem;
  HWND window_ = nullptr;
  std::vector<MenuItem> items_;
};

struct IconObject {
  const IconImage* image = nullptr;  // the picture, from the resources
};

struct GdiObject {
  int stock = 0;  // the stock object number (BLACK_BRUSH, ...)
};

struct WindowObject {
 public:
  WindowKind kind() const { return kind_; }
  // For a control: the window it belongs to. nullptr for the others.
  HWND parent() const { return parent_; }
  // For a window, dialog or message box: the window that owns it, or nullptr.
  HWND owner() const { return owner_; }
  // The template of a top-level window or dialog; nullptr for the others.
  const DialogTemplate* dialog_template() const { return dialog_template_; }
  // The template of a control; nullptr for the others.
  const ControlTemplate* control_template() const { return control_template_; }
  // The class of a top-level window made from a template that names one;
  // nullptr for a window of the standard dialog class and for the others.
  const WNDCLASS* window_class() const { return window_class_; }
  int id() const { return id_; }  // a control's id; 0 for the others
  StyleBits style() const { return style_; }
  // The title of a window, dialog or message box; the text of a control; for
  // a message box, the message (its title is caption()).
  const std::string& text() const { return text_; }
  const std::string& caption() const { return kind_ == WindowKind::MessageBox ? caption_ : text_; }
  UINT box_flags() const { return box_flags_; }  // MB_ bits of a message box
  DialogRect rect() const { return rect_; }
  ShowState show_state() const { return show_state_; }
  bool visible() const { return show_state_ != ShowState::Hidden; }
  bool enabled() const { return enabled_; }
  // The window's own keyboard focus: one of its controls, or the window
  // itself when no control has it (the main window, whose messages bypass
  // the dialog keyboard handling). For a message box: the control id of the
  // button that Enter presses (IDOK or IDYES first), as focus_button().
  HWND focus() const { return focus_; }
  int focus_button() const { return focus_button_; }
  // The controls, in template order (the tab order).
  const std::vector<HWND>& children() const { return children_; }
  // nullptr for a window without WS_SYSMENU (and for controls).
  const MenuObject* system_menu() const { return has_system_menu_ ? &system_menu_ : nullptr; }
  // The SC_MOVE or SC_SIZE the user is carrying out with the desktop's
  // help, or 0. UserMoveWindow ends a move.
  UINT tracking() const { return tracking_; }
  // The 16-bit number that stands for the window where a message has room
  // for 16 bits only (the low word of a WM_COMMAND's lParam).
  WORD handle_word() const { return handle_word_; }
  // True once DestroyWindow has run on it; the object lives on a little
  // longer so that late callers find it dead instead of freed.
  bool destroyed() const { return destroyed_; }

 private:
  friend class WindowSystem;
  WindowKind kind_ = WindowKind::TopLevel;
  HWND parent_ = nullptr;
  HWND owner_ = nullptr;
  const DialogTemplate* dialog_template_ = nullptr;
  const ControlTemplate* control_template_ = nullptr;
  const WNDCLASS* window_class_ = nullptr;
  DialogProc dialog_proc_ = nullptr;
  int id_ = 0;
  StyleBits style_ = 0;
  std::string text_;
  std::string caption_;
  UINT box_flags_ = 0;
  DialogRect rect_;
  ShowState show_state_ = ShowState::Hidden;
  bool enabled_ = true;
  HWND focus_ = nullptr;
  int focus_button_ = 0;
  std::vector<HWND> children_;
  MenuObject system_menu_;
  bool has_system_menu_ = false;
  UINT tracking_ = 0;
  WORD handle_word_ = 0;
  bool destroyed_ = false;
  bool announced_ = false;  // the views were told of it (WindowCreated)
  // A modal loop's state: running until EndDialog or an answer.
  bool modal_ended_ = false;
  int modal_result_ = 0;
};
