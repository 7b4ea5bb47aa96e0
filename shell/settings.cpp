#include "shell/settings.h"

#include <cstdio>
#include <string>

#include "platform/os/paths.h"
#include "platform/os/profile.h"
#include "platform/os/utf8_cut.h"

namespace {

// The editor command line as the configuration dialog hands it over: at
// most 149 characters.
constexpr int kTextEditorSize = 150;

void WriteSetting(const char* Section, const char* Entry, const std::string& String) {
  WritePrivateProfileString(Section, Entry, String, IniName);
}

}  // namespace

void WriteIni(const char* S, const char* T) {
  const std::string Name = S != nullptr ? S : "";
  char TextEditor[Utf8Capacity(kTextEditorSize)];
  std::snprintf(TextEditor, sizeof TextEditor, "%s", T != nullptr ? T : "");
  Utf8Cut(TextEditor, kTextEditorSize - 1);

  // Held across the six writes, so that concurrent writers never leave a
  // mix of their values and readers never see half of a change.
  ProfileLock lock(IniName);
  WriteSetting("Root", "File", Name);
  WriteSetting("Quillmark", "QLK", Name + ".src");
  WriteSetting("Help Compiler", "HCP", Name + ".hpj");
  WriteSetting("Errorlog", "ERR", Name + ".err");
  // The separator is appended even after a root directory ("//guide.hlp").
  WriteSetting("Help File", "HELP", CurrentDirectory() + kDirectorySeparator + Name + ".hlp");
  WriteSetting("Text Editor", "EDITOR", TextEditor);
}
