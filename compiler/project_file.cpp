#include "compiler/project_file.h"

#include <array>

#include "compiler/messages.h"
#include "compiler/metascript.h"
#include "compiler/writers.h"
#include "platform/os/profile.h"
#include "platform/os/utf8_cut.h"
#include "resources/string_table.h"

const std::string* OUT = nullptr;
const std::string* Header = nullptr;

namespace {

// What distinguishes one section's pass from another.
struct Section {
  bool creates_file;             // [OPTIONS] starts the file anew
  // The heading and the lines after it, pointing into strings that outlive
  // the pass: literals, the build's names, a temporary of the call. A fixed
  // array, unused places empty: a build makes nine of these.
  std::array<std::string_view, 5> fixed;
  Command command;               // the metascript command copied into it
  bool include_form;             // [MAP]: "#include <token>" instead of the rest
};

int RunSection(const std::string& InFilename, const std::string& HPJFilename,
               const Section& section) {
  ScriptReader reader(section.command);
  if (!reader.Open(InFilename)) {
    ReportError(IDS_SCRIPT_OPEN, InFilename);
    return 0;
  }
  ProjectOutput out;
  bool opened = section.creates_file ? out.Create(HPJFilename) : out.Append(HPJFilename);
  if (!opened) {
    ReportError(IDS_HPJ_CREATE, HPJFilename);
    return 0;
  }
  for (std::string_view text : section.fixed) {
    if (!text.empty()) WriteHPJ(out, text);
  }

  ScriptLine line;
  while (!out.failed() && reader.Next(line)) {
    if (line.command != section.command) continue;
    if (section.include_form) {
      WriteHPJ(out, "#include <");
      WriteHPJ(out, line.NextToken());
      WriteHPJ(out, ">\n");
    } else {
      WriteHPJ(out, line.Rest());
    }
  }
  bool complete = !reader.failed() && !out.failed();
  return out.Close() && complete ? -1 : 0;
}

std::string ErrorLogName() {
  constexpr int Size = 15;
  char Name[Utf8Capacity(Size)];
  GetPrivateProfileString("Errorlog", "ERR", "", Name, sizeof Name, IniName);
  Utf8Cut(Name, Size - 1);
  return Name;
}

}  // namespace

int CreateHPJOptionsFromMetascript(const std::string& InFilename, const std::string& HPJFilename) {
  return RunSection(InFilename, HPJFilename,
                    {true, {"[OPTIONS]\n", "errorlog = ", ErrorLogName(), "\n"}, Command::HpjOpt, false});
}

int CreateHPJFilesFromMetascript(const std::string& InFilename, const std::string& HPJFilename) {
  return RunSection(InFilename, HPJFilename,
                    {false, {"\n\n[FILES]\n", *OUT, "\n"}, Command::HpjFiles, false});
}

int CreateHPJMapFromMetascript(const std::string& InFilename, const std::string& HPJFilename) {
  return RunSection(InFilename, HPJFilename,
                    {false, {"\n\n[MAP]\n", "#include <", *Header, ">\n"}, Command::HpjMap, true});
}

int CreateHPJBuildtagsFromMetascript(const std::string& InFilename,
                                     const std::string& HPJFilename) {
  return RunSection(InFilename, HPJFilename, {false, {"\n\n[BUILDTAGS]\n"}, Command::HpjBtag, false});
}

int CreateHPJConfigFromMetascript(const std::string& InFilename, const std::string& HPJFilename) {
  return RunSection(
      InFilename, HPJFilename,
      {false,
       {"\n\n[CONFIG]\n", ";; Please keep the following line in your Help Project File\n",
        ";; and help spread the word about Quillmark v3.1\n", ";; Now is that too much to ask?\n",
        // A File menu item that jumps to context number 1, the closing topic.
        "InsertItem(\"mnu_file\", \"mnu_quillmark\", \"&Quillmark v3.1\", \"JC(`', 1)\", 3)\n\n"},
       Command::HpjConfig,
       false});
}

int CreateHPJBitmapsFromMetascript(const std::string& InFilename, const std::string& HPJFilename) {
  return RunSection(InFilename, HPJFilename, {false, {"\n\n[BITMAPS]\n"}, Command::HpjBitmap, false});
}

int CreateHPJAliasFromMetascript(const std::string& InFilename, const std::string& HPJFilename) {
  return RunSection(InFilename, HPJFilename, {false, {"\n\n[ALIAS]\n"}, Command::HpjAlias, false});
}

int CreateHPJWindowsFromMetascript(const std::string& InFilename, const std::string& HPJFilename) {
  return RunSection(InFilename, HPJFilename, {false, {"\n\n[WINDOWS]\n"}, Command::HpjWin, false});
}

int CreateHPJBaggageFromMetascript(const std::string& InFilename, const std::string& HPJFilename) {
  return RunSection(InFilename, HPJFilename, {false, {"\n\n[BAGGAGE]\n"}, Command::HpjBaggage, false});
}
