// The three dialog templates, control by control.
#include "resources/dialog_templates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Control {
  int id;
  ControlClass control_class;
  std::string text;
  int x, y, width, height;
  StyleBits style;
  friend bool operator==(const Control&, const Control&) = default;
};

std::vector<Control> Controls(const DialogTemplate& dialog) {
  std::vector<Control> controls;
  for (const ControlTemplate& c : dialog.controls) {
    controls.push_back({c.id, c.control_class, std::string(c.text), c.x, c.y, c.width, c.height, c.style});
  }
  return controls;
}

constexpr StyleBits kButton = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
constexpr StyleBits kField = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr StyleBits kLabel = WS_CHILD | WS_VISIBLE | SS_LEFT;
constexpr ControlClass B = ControlClass::Button;
constexpr ControlClass E = ControlClass::Edit;
constexpr ControlClass S = ControlClass::Static;

TEST(DialogTemplatesTest, NamesAreFoundWithoutRegardToCase) {
  EXPECT_EQ(FindDialogTemplate("Config"), FindDialogTemplate("CONFIG"));
  ASSERT_NE(FindDialogTemplate("Config"), nullptr);
  EXPECT_EQ(FindDialogTemplate("Config")->name, "CONFIG");
  EXPECT_NE(FindDialogTemplate("qlkshell"), nullptr);
  EXPECT_NE(FindDialogTemplate("about"), nullptr);
  EXPECT_EQ(FindDialogTemplate("Configure"), nullptr);
  EXPECT_EQ(DialogTemplates().size(), 3u);
}

TEST(DialogTemplatesTest, TheMainWindow) {
  const DialogTemplate& t = *FindDialogTemplate("QLKShell");
  EXPECT_EQ(t.class_name, "QLKShell");
  EXPECT_EQ(t.caption, "Quillmark v3.1");
  EXPECT_EQ(t.style, WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME | DS_SETFONT);
  EXPECT_EQ(t.style & (WS_VISIBLE | WS_MAXIMIZEBOX | WS_THICKFRAME | WS_POPUP), 0u);
  EXPECT_EQ(t.point_size, 8);
  EXPECT_EQ(t.font_face, "Arial");
  EXPECT_EQ((std::vector<int>{t.x, t.y, t.width, t.height}), (std::vector<int>{180, 342, 247, 29}));
  EXPECT_EQ(Controls(t), (std::vector<Control>{
                             {1100, B, "Compile RTF", 0, 0, 49, 14, kButton},
                             {1101, B, " Help Compiler", 49, 0, 49, 14, kButton},
                             {1102, B, " Quillmark Help", 98, 0, 50, 14, kButton},
                             {1104, B, " Deskrow Help", 98, 14, 50, 15, kButton},
                             {1105, B, " Configure...", 148, 0, 50, 14, kButton},
                             {1106, B, " About...", 198, 0, 49, 14, kButton},
                             {1107, B, " Exit", 198, 14, 49, 15, kButton},
                             {1109, B, " Text Editor", 0, 14, 49, 15, kButton},
                             {1108, B, " Error File", 49, 14, 49, 15, kButton},
                             {1103, B, " View Help", 148, 14, 50, 15, kButton},
                         }));
}

// The buttons cover the window without gaps or overlaps.
TEST(DialogTemplatesTest, TheMainWindowsButtonsTileItsClientArea) {
  const DialogTemplate& t = *FindDialogTemplate("QLKShell");
  std::vector<int> cover(static_cast<size_t>(t.width * t.height), 0);
  for (const ControlTemplate& c : t.controls) {
    for (int y = c.y; y < c.y + c.height; ++y) {
      for (int x = c.x; x < c.x + c.width; ++x) {
        ASSERT_LT(x, t.width);
        ASSERT_LT(y, t.height);
        ++cover[static_cast<size_t>(y * t.width + x)];
      }
    }
  }
  for (int count : cover) ASSERT_EQ(count, 1);
}

TEST(DialogTemplatesTest, TheAboutBox) {
  const DialogTemplate& t = *FindDialogTemplate("About");
  EXPECT_EQ(t.class_name, "");
  EXPECT_EQ(t.caption, "About Quillmark v3.1");
  EXPECT_EQ(t.style, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SYSMODAL);
  EXPECT_EQ(t.point_size, 0);
  EXPECT_EQ(t.font_face, "");
  EXPECT_EQ((std::vector<int>{t.x, t.y, t.width, t.height}), (std::vector<int>{20, 11, 142, 173}));
  constexpr StyleBits kIcon = WS_CHILD | WS_VISIBLE | SS_ICON;
  constexpr StyleBits kCentred = WS_CHILD | WS_VISIBLE | SS_CENTER;
  // The four the box was given, then what fills its room.
  EXPECT_EQ(Controls(t), (std::vector<Control>{
                             {-1, S, "qlk25k", 16, 7, 16, 16, kIcon},
                             {-1, S, "qlk25k", 110, 7, 16, 16, kIcon},
                             {-1, S, "Quillmark v3.1", 39, 12, 63, 8, kLabel},
                             {1, B, "&OK", 0, 158, 142, 15, kButton},
                             {-1, S, "Version 3.1.0", 4, 30, 134, 8, kCentred},
                             {-1, S,
                              "Turns a metascript into the topic, header and project files of "
                              "the Windows Help Compiler.",
                              4, 44, 134, 24, kCentred},
                             {-1, S, "Licence: MIT, free to use, change and share (see LICENSE).",
                              4, 74, 134, 16, kCentred},
                             {-1, S, "Help files are looked for in:", 4, 98, 134, 8, kCentred},
                             {110, S, "", 4, 108, 134, 46, kCentred},
                         }));
}

TEST(DialogTemplatesTest, TheConfigurationDialog) {
  const DialogTemplate& t = *FindDialogTemplate("CONFIG");
  EXPECT_EQ(t.class_name, "");
  EXPECT_EQ(t.caption, "Configuration");
  EXPECT_EQ(t.style, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
  EXPECT_EQ(t.point_size, 0);
  EXPECT_EQ((std::vector<int>{t.x, t.y, t.width, t.height}), (std::vector<int>{14, 57, 199, 117}));
  EXPECT_EQ(Controls(t),
            (std::vector<Control>{
                {101, E, "", 78, 6, 109, 13, kField},
                {102, E, "", 10, 73, 178, 12, kField},
                {1, B, "&OK", 38, 98, 48, 14, kButton},
                {2, B, "&Cancel", 112, 98, 48, 14, kButton},
                {-1, S, "Name of Source File:", 4, 8, 69, 9, kLabel},
                {-1, S, "Source file must be in same directory as Quillmark v3.1!", 1, 24, 197, 10, kLabel},
                {-1, S, "DO NOT include a file extension.", 46, 33, 106, 8, kLabel},
                {-1, S, "Enter Full Path and Name of Your Text Editor:", 25, 52, 148, 8, kLabel},
                {-1, S, "(150 Characters Maximum; Notepad is default)", 24, 60, 150, 8, kLabel},
                {-1, S, "", 17, 46, 165, 1, WS_CHILD | WS_VISIBLE | SS_GRAYRECT},
            }));
  // Neither field converts case; no button is the default one.
  for (const ControlTemplate& c : t.controls) {
    EXPECT_EQ(c.style & (ES_UPPERCASE | ES_LOWERCASE), 0u);
    if (c.control_class == B) {
      EXPECT_EQ(c.style & BS_TYPEMASK, BS_PUSHBUTTON);
    }
  }
}

}  // namespace
