#include "help_compiler/diagnostics.h"

#include <algorithm>
#include <utility>

void Diagnostics::Error(int number, MessagePlace place, std::string text) {
  messages_.push_back({MessageClass::Error, number, 1, std::move(place), std::move(text)});
}

void Diagnostics::Warning(int number, int level, MessagePlace place, std::string text) {
  if (level > warning_level_) return;
  messages_.push_back({MessageClass::Warning, number, level, std::move(place), std::move(text)});
}

int Diagnostics::ErrorCount() const {
  return static_cast<int>(std::count_if(messages_.begin(), messages_.end(), [](const Message& m) {
    return m.message_class == MessageClass::Error;
  }));
}

int Diagnostics::WarningCount() const {
  return static_cast<int>(messages_.size()) - ErrorCount();
}

std::string FormatMessage(const Message& message) {
  std::string line = message.message_class == MessageClass::Error ? "Error " : "Warning ";
  line += std::to_string(message.number) + ": ";
  const MessagePlace& place = message.place;
  if (!place.file.empty()) {
    line += place.file;
    if (place.line > 0) line += ", line " + std::to_string(place.line);
    if (place.topic > 0) line += ", topic " + std::to_string(place.topic);
    line += ": ";
  }
  return line + message.text;
}
