// The configuration dialog: what it shows when it opens, what OK stores,
// and what Cancel, Esc, Close and a too-short name leave alone.
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <string>
#include <vector>

#include "tests/shell/shell_test_support.h"

namespace {

// The dialog's field texts, read while it is open.
struct Fields {
  std::string name;
  std::string editor;
};

class ConfigDialogTest : public ShellTest {
 protected:
  // The text of field `id` of the open dialog; "<none>" when there is none.
  static std::string FieldText(WindowSystem& s, int id) {
    HWND active = s.ActiveWindow();
    if (active == nullptr || active->kind() != WindowKind::Dialog) return "<none>";
    HWND field = s.GetDlgItem(active, id);
    return field == nullptr ? "<none>" : field->text();
  }

  // Opens the dialog and notes its fields as they are on opening.
  ScriptedInput& Open(Fields& opened) {
    return script.Press(1105).Do("read the fields", [&opened](WindowSystem& s) {
      HWND dialog = s.ActiveWindow();
      if (dialog->kind() != WindowKind::Dialog || dialog->caption() != "Configuration") return false;
      opened = {FieldText(s, 101), FieldText(s, 102)};
      return true;
    });
  }
  ScriptedInput& ExpectOpen(bool open) {
    return script.Do(open ? "dialog open" : "dialog closed", [open](WindowSystem& s) {
      HWND active = s.ActiveWindow();
      bool is_open = active != nullptr && active->kind() == WindowKind::Dialog;
      return is_open == open && s.TopMessageBox() == nullptr;
    });
  }
  // Runs the program: welcome, `steps`, exit.
  void RunWith(const std::function<void()>& steps) {
    Welcome();
    steps();
    ExitYes();
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(system.LiveProcInstances(), 0);
  }
  std::vector<std::string> DialogResults() const { return view.With("modal end"); }
};

TEST_F(ConfigDialogTest, WithoutSettingsItOpensEmptyWithNotepad) {
  Fields opened;
  RunWith([&] {
    Open(opened).Do("modal", [](WindowSystem& s) {
      return FieldText(s, 101) == "" && s.ActiveWindow()->owner() == MainWindow &&
             !MainWindow->enabled() &&
             s.GetFocus() == s.GetDlgItem(s.ActiveWindow(), 101);
    });
    script.Press(IDCANCEL);
  });
  EXPECT_EQ(opened.name, "");
  EXPECT_EQ(opened.editor, "notepad.exe");
  EXPECT_FALSE(SettingsFileExists());
  EXPECT_EQ(DialogResults(), (std::vector<std::string>{"modal end Configuration 2"}));
  EXPECT_EQ(MessageLines(), (std::vector<std::string>{"WELCOME!", kQuitText}));
}

TEST_F(ConfigDialogTest, ItOpensWithTheStoredValuesCutToTheirBuffers) {
  SetSetting("Root", "File", "instructions");
  SetSetting("Text Editor", "EDITOR", "gedit");  // read back with the key "Editor"
  Fields opened;
  RunWith([&] {
    Open(opened);
    script.Key(UserKey::Escape);
  });
  EXPECT_EQ(opened.name, "instruct");
  EXPECT_EQ(opened.editor, "gedit");
}

TEST_F(ConfigDialogTest, ItOpensWithStoredUtf8CutByCharacters) {
  SetSetting("Root", "File", "ééééééééé");
  SetSetting("Text Editor", "EDITOR", std::string(148, 'e') + "ßß");
  Fields opened;
  RunWith([&] {
    Open(opened);
    script.Key(UserKey::Escape);
  });
  EXPECT_EQ(opened.name, "éééééééé");
  EXPECT_EQ(opened.editor, std::string(148, 'e') + "ß");
}

struct OkCase {
  std::string name;
  std::string typed_name;
  std::string typed_editor;
  bool by_enter;
  std::string file;    // [Root] File stored
  std::string editor;  // [Text Editor] EDITOR stored
  friend void PrintTo(const OkCase& c, std::ostream* os) { *os << c.name; }
};

class ConfigOkTest : public ConfigDialogTest, public ::testing::WithParamInterface<OkCase> {};

TEST_P(ConfigOkTest, StoresTheSixSettings) {
  const OkCase& c = GetParam();
  Fields opened;
  RunWith([&] {
    Open(opened).Type(101, c.typed_name).Type(102, c.typed_editor);
    if (c.by_enter) {
      script.Key(UserKey::Enter);
    } else {
      script.Press(IDOK);
    }
    ExpectOpen(false);
  });
  EXPECT_EQ(DialogResults(), (std::vector<std::string>{"modal end Configuration 1"}));
  EXPECT_EQ(Setting("Root", "File"), c.file);
  EXPECT_EQ(Setting("Quillmark", "QLK"), c.file + ".src");
  EXPECT_EQ(Setting("Help Compiler", "HCP"), c.file + ".hpj");
  EXPECT_EQ(Setting("Errorlog", "ERR"), c.file + ".err");
  EXPECT_EQ(Setting("Help File", "HELP"), folder.path() + "/" + c.file + ".hlp");
  EXPECT_EQ(Setting("Text Editor", "EDITOR"), c.editor);
  EXPECT_STREQ(DT, c.file.c_str());
  EXPECT_STREQ(TXTED, c.editor.c_str());
  // No message of its own.
  EXPECT_EQ(MessageLines(), (std::vector<std::string>{"WELCOME!", kQuitText}));
}

INSTANTIATE_TEST_SUITE_P(
    Names, ConfigOkTest,
    ::testing::Values(
        OkCase{"Plain", "guide", "gedit", false, "guide", "gedit"},
        OkCase{"ByEnter", "guide", "gedit", true, "guide", "gedit"},
        OkCase{"FirstEightCharacters", "instructions", "notepad.exe", false, "instruct", "notepad.exe"},
        OkCase{"ExtensionKeptAsTyped", "guide.src", "notepad.exe", false, "guide.sr", "notepad.exe"},
        OkCase{"LowerCaseKept", "MyGuide", "kate", false, "MyGuide", "kate"},
        OkCase{"TwoCharacters", "ab", "vi", false, "ab", "vi"},
        OkCase{"EmptyEditor", "guide", "", false, "guide", ""},
        OkCase{"Editor149", "guide", std::string(200, 'e'), false, "guide", std::string(149, 'e')},
        // Characters are counted, not bytes, and none is split.
        OkCase{"EightCharactersOfUtf8", "Straße_12", "gedit", false, "Straße_1", "gedit"},
        OkCase{"TwoByteCharacters", "aééééééééé", "gedit", false, "aééééééé", "gedit"},
        OkCase{"FourByteCharacters", "\U0001F600\U0001F600ab", "gedit", false,
               "\U0001F600\U0001F600ab", "gedit"},
        OkCase{"Editor149Characters", "guide", "é" + std::string(200, 'e'), false, "guide",
               "é" + std::string(148, 'e')}),
    [](const ::testing::TestParamInfo<OkCase>& info) { return info.param.name; });

TEST_F(ConfigDialogTest, ANameOfFewerThanTwoCharactersIsRefusedSilently) {
  Fields opened;
  RunWith([&] {
    Open(opened).Type(102, "gedit");
    for (const char* name : {"", "a"}) {
      script.Type(101, name).Press(IDOK).Key(UserKey::Enter).Do("kept", [name](WindowSystem& s) {
        return FieldText(s, 101) == name && FieldText(s, 102) == "gedit";
      });
      ExpectOpen(true);
    }
    script.Do("nothing stored", [this](WindowSystem&) { return !SettingsFileExists(); });
    script.Type(101, "ab").Press(IDOK);
    ExpectOpen(false);
  });
  EXPECT_EQ(Setting("Root", "File"), "ab");
  EXPECT_EQ(MessageLines(), (std::vector<std::string>{"WELCOME!", kQuitText}));
}

struct CancelCase {
  std::string name;
  std::function<void(ScriptedInput&)> cancel;
  friend void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }
};

class ConfigCancelTest : public ConfigDialogTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ConfigCancelTest, StoresNothingAndTheNextOpeningShowsTheStoredValues) {
  SetSetting("Root", "File", "guide");
  SetSetting("Text Editor", "EDITOR", "gedit");
  std::string before = ReadFile(ProfilePath(IniName));
  Fields first;
  Fields second;
  RunWith([&] {
    Open(first).Type(101, "changed").Type(102, "emacs");
    GetParam().cancel(script);
    ExpectOpen(false);
    Open(second);
    script.Press(IDCANCEL);
  });
  EXPECT_EQ(ReadFile(ProfilePath(IniName)), before);
  EXPECT_EQ(second.name, "guide");
  EXPECT_EQ(second.editor, "gedit");
  EXPECT_EQ(DialogResults(), (std::vector<std::string>{"modal end Configuration 2",
                                                       "modal end Configuration 2"}));
  EXPECT_STREQ(DT, "");
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ConfigCancelTest,
    ::testing::Values(CancelCase{"CancelButton", [](ScriptedInput& s) { s.Press(IDCANCEL); }},
                      CancelCase{"Escape", [](ScriptedInput& s) { s.Key(UserKey::Escape); }},
                      CancelCase{"CloseButton", [](ScriptedInput& s) { s.Close(); }},
                      CancelCase{"CloseItem", [](ScriptedInput& s) { s.Choose(SC_CLOSE); }}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return info.param.name; });

TEST_F(ConfigDialogTest, AnEmptyStoredEditorOpensEmpty) {
  Fields second;
  Fields first;
  RunWith([&] {
    Open(first).Type(101, "guide").Type(102, "").Press(IDOK);
    Open(second).Press(IDCANCEL);
  });
  EXPECT_EQ(second.name, "guide");
  EXPECT_EQ(second.editor, "");
}

TEST_F(ConfigDialogTest, TheFieldsTabInTemplateOrder) {
  std::vector<int> order;
  Fields opened;
  RunWith([&] {
    Open(opened);
    for (int i = 0; i < 4; ++i) {
      script.Key(UserKey::Tab).Do("focus", [&order](WindowSystem& s) {
        HWND focus = s.GetFocus();
        order.push_back(focus == nullptr ? 0 : focus->id());
        return true;
      });
    }
    script.Key(UserKey::Escape);
  });
  EXPECT_EQ(order, (std::vector<int>{102, 1, 2, 101}));
}

}  // namespace
