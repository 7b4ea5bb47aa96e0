// libFuzzer target: the project-file reader on arbitrary project files.
//
// The input is the project file; the topic files and headers it may name do
// not exist, except GUIDE.RTF and ids.h (written once). Promises: every
// message points at a line the file has (or at none), a [MAP] entry at a
// line of the file or of ids.h, and what [WINDOWS] and [BUILDTAGS] keep is
// within the limits the format holds (names of 8, positions up to 1023,
// tags of 32 letters, digits and '_'), and BUILD= when kept names declared
// tags only.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>

#include "help_compiler/diagnostics.h"
#include "help_compiler/project.h"
#include "help_compiler/project_file_reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const std::string& Folder() {
  static const WorkFolder folder;
  static bool written = false;
  if (!written) {
    WriteBytes(folder.path() + "/GUIDE.RTF", "{\\rtf1 #{\\footnote intro}Hello.\\par}");
    WriteBytes(folder.path() + "/ids.h", "#define intro 1\n#include \"ids.h\"\n");
    written = true;
  }
  return folder.path();
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string path = Folder() + "/GUIDE.HPJ";
  WriteBytes(path, input);
  int lines = static_cast<int>(std::count(input.begin(), input.end(), '\n')) + 1;

  Project project;
  Diagnostics diagnostics;
  Check(ReadProjectFile(path, project, diagnostics), "a project file that exists is read");
  for (const Message& message : diagnostics.Messages()) {
    Check(message.place.line >= 0, "a message's line is not negative");
    if (message.place.file == "GUIDE.HPJ") Check(message.place.line <= lines, "a message points into the file");
    Check(message.level >= 1 && message.level <= 3, "a message's level is 1, 2 or 3");
    Check(message.number > 0, "a message has a number");
  }
  for (const MapEntry& entry : project.map)
    Check(entry.file == "GUIDE.HPJ" ? entry.line <= lines : entry.line <= 2, "a [MAP] entry's line");
  for (const WindowDefinition& window : project.windows) {
    Check(!window.name.empty() && window.name.size() <= 8, "a window's name fits its field");
    Check(window.caption.size() <= 50, "a window's caption fits its field");
    for (const std::optional<int>* place : {&window.x, &window.y, &window.width, &window.height})
      Check(!*place || (**place >= 0 && **place <= 1023), "a window's position is on the screen");
  }
  for (const ProjectName& tag : project.build_tags) {
    Check(!tag.name.empty() && tag.name.size() <= 32, "a build tag's length");
    Check(std::all_of(tag.name.begin(), tag.name.end(),
                      [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }),
          "a build tag's characters");
  }
  if (project.build) {
    for (const std::string& tag : project.build->Tags())
      Check(std::any_of(project.build_tags.begin(), project.build_tags.end(),
                        [&](const ProjectName& t) { return Upper(t.name) == tag; }),
            "BUILD= names declared tags only");
  }
  for (const AliasEntry& alias : project.aliases)
    for (const AliasEntry& other : project.aliases)
      Check(Upper(alias.target) != Upper(other.context), "no alias names another");
  return 0;
}
