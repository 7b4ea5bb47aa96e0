// Dialog templates: the layout of a window or dialog and its controls, kept
// as data. Positions and sizes are in dialog units of the template's font
// (a horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its height); turning them into pixels is the
// desktop's matter.
#pragma once

#include <span>
#include <string_view>

#include "resources/window_styles.h"

// The predefined control classes a template can name.
enum class ControlClass { Button, Edit, Static };

struct ControlTemplate {
  int id;                  // -1 for a control that needs no id
  ControlClass control_class;
  std::string_view text;   // the caption; for an SS_ICON static, the icon's name
  int x, y, width, height;
  StyleBits style;
};

struct DialogTemplate {
  std::string_view name;        // the resource name, found without regard to case
  StyleBits style;
  int x, y, width, height;
  std::string_view class_name;  // empty: the standard dialog class
  std::string_view caption;
  int point_size;               // 0 with an empty face: the system font
  std::string_view font_face;
  std::span<const ControlTemplate> controls;  // template order, which is the tab order
};

// The About box's text that names the folders where the help files are
// looked for; the box fills it in when it opens.
inline constexpr int kAboutHelpFolders = 110;

// The template of that name, matched without regard to case, or nullptr.
const DialogTemplate* FindDialogTemplate(std::string_view name);

// Every template of the program, for tools and tests.
std::span<const DialogTemplate* const> DialogTemplates();
