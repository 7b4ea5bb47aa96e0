#include "help_compiler/diagnostics.h"

#include <algorithm>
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

void Diagnostics::Insert(std::size_t at, const Diagnostics& other) {
  std::vector<Message> after(messages_.begin() + static_cast<std::ptrdiff_t>(std::min(at, messages_.size())),
                             messages_.end());
  messages_.resize(messages_.size() - after.size());
  int errors_after = 0;
  for (const Message& m : after) errors_after += m.message_class == MessageClass::Error;
  errors_ -= errors_after;
  Add(other);
  for (Message& m : after) messages_.push_back(std::move(m));
  errors_ += errors_after;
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
