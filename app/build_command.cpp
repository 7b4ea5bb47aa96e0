#include "app/build_command.h"

#include <cstdio>

#include "compiler/build_driver.h"
#include "compiler/messages.h"
#include "compiler/topic_file.h"
#include "help_compiler/help_compiler.h"
#include "resources/string_table.h"
#include "shell/settings.h"

namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) {
      if (c == '\\') return '/';
      return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// The name a message is about: the last one it quotes ('gloss_x'), which
// tells apart the hotspots that share a line of the topic file.
std::string_view QuotedName(std::string_view text) {
  size_t close = text.rfind('\'');
  if (close == std::string_view::npos || close == 0) return {};
  size_t open = text.rfind('\'', close - 1);
  if (open == std::string_view::npos) return {};
  return text.substr(open + 1, close - open - 1);
}

// The metascript's name as the settings store it, as Compile RTF reads it.
std::string StoredMetascript() {
  char Buffer[250];
  GetPrivateProfileString("Quillmark", "QLK", "", Buffer, sizeof Buffer, IniName);
  return Buffer;
}

}  // namespace

std::string BuildMessageLine(const Message& message, const std::string& topic_file,
                             const TopicLineMap& lines) {
  const MessagePlace& place = message.place;
  if (place.source_line > 0 && SameName(place.file, topic_file)) {
    if (auto script = lines.Find(static_cast<size_t>(place.source_line), QuotedName(message.text))) {
      // Appended piece by piece: g++ 12 warns (-Wrestrict) of ":" + text.
      std::string line(script->file);
      line += ':';
      line += std::to_string(script->line);
      line += ": ";
      line += message.message_class == MessageClass::Error ? "error " : "warning ";
      line += std::to_string(message.number);
      line += ": ";
      return line + message.text;
    }
  }
  return FormatMessage(message);
}

int BuildHelp(const std::optional<std::string>& source, bool warnings_are_errors) {
  std::string metascript = source ? *source : StoredMetascript();
  TopicLineMap lines;
  KeepTopicLines(&lines);
  int made = MakeHelp(metascript);
  KeepTopicLines(nullptr);
  if (made != 1) {
    if (!source) {
      // As Compile RTF: after a failed build, the request to configure.
      Start = IDS_CONFIGURE_FIRST;
      Title = IDS_CAPTION;
      ErrorMessage(Start, Title);
    }
    return 1;
  }

  const BuildNames names = DeriveNames(metascript);
  Diagnostics diagnostics;
  HelpCompileOptions options;
  options.warnings_are_errors = warnings_are_errors;
  HelpCompileOutcome outcome = CompileHelpProject(names.HPJFilename, diagnostics, options);
  WriteLines(stderr, diagnostics.Messages(),
             [&](const Message& message) { return BuildMessageLine(message, names.OutFilename, lines); });
  PrintOutcome(outcome);
  return outcome.status;
}
