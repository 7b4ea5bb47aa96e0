#include "help_compiler/error_log.h"

namespace {

std::string Count(int count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

}  // namespace

std::string SummaryLine(const std::string& help_file_name, bool written,
                        const Diagnostics& diagnostics) {
  return help_file_name + (written ? " written: " : " not written: ") +
         Count(diagnostics.ErrorCount(), "error") + ", " +
         Count(diagnostics.WarningCount(), "warning");
}

std::string ErrorLogText(const Diagnostics& diagnostics, const std::string& summary) {
  std::string text;
  for (const Message& message : diagnostics.Messages()) {
    text += FormatMessage(message);
    text += "\r\n";
  }
  text += summary;
  text += "\r\n";
  return text;
}
