#include "resources/dialog_templates.h"

#include <array>

#include "resources/resource_names.h"

namespace {

constexpr StyleBits kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr StyleBits kField = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL;
constexpr StyleBits kLabel = WS_CHILD | WS_VISIBLE | SS_LEFT;
constexpr StyleBits kIcon = WS_CHILD | WS_VISIBLE | SS_ICON;
constexpr StyleBits kRule = WS_CHILD | WS_VISIBLE | SS_GRAYRECT;

// The main window: ten buttons tiling two rows of five. The template order
// (the tab order) is not the reading order.
constexpr std::array<ControlTemplate, 10> kShellControls{{
    {1100, ControlClass::Button, "Compile RTF", 0, 0, 49, 14, kButton},
    {1101, ControlClass::Button, " Help Compiler", 49, 0, 49, 14, kButton},
    {1102, ControlClass::Button, " Quillmark Help", 98, 0, 50, 14, kButton},
    {1104, ControlClass::Button, " Deskrow Help", 98, 14, 50, 15, kButton},
    {1105, ControlClass::Button, " Configure...", 148, 0, 50, 14, kButton},
    {1106, ControlClass::Button, " About...", 198, 0, 49, 14, kButton},
    {1107, ControlClass::Button, " Exit", 198, 14, 49, 15, kButton},
    {1109, ControlClass::Button, " Text Editor", 0, 14, 49, 15, kButton},
    {1108, ControlClass::Button, " Error File", 49, 14, 49, 15, kButton},
    {1103, ControlClass::Button, " View Help", 148, 14, 50, 15, kButton},
}};

constexpr DialogTemplate kShell{
    "QLKShell",
    WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT,
    180, 342, 247, 29,
    "QLKShell",
    "Quillmark v3.1",
    8, "Arial",
    kShellControls,
};

constexpr StyleBits kCentred = WS_CHILD | WS_VISIBLE | SS_CENTER;

// The product's name between two icons and OK, then what fills the room
// between them: the version, what the tool is, the licence and where the
// help files are looked for (filled in when the box opens).
constexpr std::array<ControlTemplate, 9> kAboutControls{{
    {-1, ControlClass::Static, "qlk25k", 16, 7, 16, 16, kIcon},
    {-1, ControlClass::Static, "qlk25k", 110, 7, 16, 16, kIcon},
    {-1, ControlClass::Static, "Quillmark v3.1", 39, 12, 63, 8, kLabel},
    {1, ControlClass::Button, "&OK", 0, 158, 142, 15, kButton},
    {-1, ControlClass::Static, "Version 3.1.0", 4, 30, 134, 8, kCentred},
    {-1, ControlClass::Static,
     "Turns a metascript into the topic, header and project files of the Windows Help Compiler.",
     4, 44, 134, 24, kCentred},
    {-1, ControlClass::Static, "Licence: MIT, free to use, change and share (see LICENSE).", 4, 74,
     134, 16, kCentred},
    {-1, ControlClass::Static, "Help files are looked for in:", 4, 98, 134, 8, kCentred},
    {kAboutHelpFolders, ControlClass::Static, "", 4, 108, 134, 46, kCentred},
}};

constexpr DialogTemplate kAbout{
    "About",
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SYSMODAL,
    20, 11, 142, 173,
    "",
    "About Quillmark v3.1",
    0, "",
    kAboutControls,
};

constexpr std::array<ControlTemplate, 10> kConfigControls{{
    {101, ControlClass::Edit, "", 78, 6, 109, 13, kField},
    {102, ControlClass::Edit, "", 10, 73, 178, 12, kField},
    {1, ControlClass::Button, "&OK", 38, 98, 48, 14, kButton},
    {2, ControlClass::Button, "&Cancel", 112, 98, 48, 14, kButton},
    {-1, ControlClass::Static, "Name of Source File:", 4, 8, 69, 9, kLabel},
    {-1, ControlClass::Static, "Source file must be in same directory as Quillmark v3.1!", 1, 24, 197, 10,
     kLabel},
    {-1, ControlClass::Static, "DO NOT include a file extension.", 46, 33, 106, 8, kLabel},
    {-1, ControlClass::Static, "Enter Full Path and Name of Your Text Editor:", 25, 52, 148, 8, kLabel},
    {-1, ControlClass::Static, "(150 Characters Maximum; Notepad is default)", 24, 60, 150, 8, kLabel},
    {-1, ControlClass::Static, "", 17, 46, 165, 1, kRule},
}};

constexpr DialogTemplate kConfig{
    "CONFIG",
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
    14, 57, 199, 117,
    "",
    "Configuration",
    0, "",
    kConfigControls,
};

constexpr std::array<const DialogTemplate*, 3> kTemplates{&kShell, &kAbout, &kConfig};

}  // namespace

const DialogTemplate* FindDialogTemplate(std::string_view name) {
  for (const DialogTemplate* dialog : kTemplates) {
    if (SameResourceName(dialog->name, name)) return dialog;
  }
  return nullptr;
}

std::span<const DialogTemplate* const> DialogTemplates() { return kTemplates; }
