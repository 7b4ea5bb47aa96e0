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

}  // namespace

int WriteIni(const char* S, const char* T) {
  const std::string Name = S != nullptr ? S : "";
  char TextEditor[Utf8Capacity(kTextEditorSize)];
  std::snprintf(TextEditor, sizeof TextEditor, "%s", T != nullptr ? T : "");
  Utf8Cut(TextEditor, kTextEditorSize - 1);

  const std::string QLK = Name + ".src", HCP = Name + ".hpj", ERR = Name + ".err";
  // The separator is appended even after a root directory ("//guide.hlp").
  const std::string HELP = CurrentDirectory() + kDirectorySeparator + Name + ".hlp";
  // One replacement of the file: other processes see all six or none.
  const ProfileSetting settings[] = {
      {"Root", "File", Name},
      {"Quillmark", "QLK", QLK},
      {"Help Compiler", "HCP", HCP},
      {"Errorlog", "ERR", ERR},
      {"Help File", "HELP", HELP},
      {"Text Editor", "EDITOR", TextEditor},
  };
  return WritePrivateProfileStrings(settings, IniName);
}
