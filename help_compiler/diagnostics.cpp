#include "help_compiler/diagnostics.h"

#include <utility>

void Diagnostics::Error(int number, MessagePlace place, std::string text) {
  messages_.push_back({MessageClass::Error, number, 1, std::move(place), std::move(text)});
  ++errors_;
}

void Diagnostics::Warning(int number, int level, MessagePlace place, std::string text) {
  if (level > warning_level_) return;
  messages_.push_back({MessageClass::Warning, number, level, std::move(place), std::move(text)});
}

void Diagnostics::Add(const Diagnostics& other) {
  for (const Message& m : other.Messages()) {
    if (m.message_class == MessageClass::Error) Error(m.number, m.place, m.text);
    else Warning(m.number, m.level, m.place, m.text);
  }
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

void WriteMessages(std::FILE* out, const Diagnostics& diagnostics) {
  WriteLines(out, diagnostics.Messages(), FormatMessage);
}
