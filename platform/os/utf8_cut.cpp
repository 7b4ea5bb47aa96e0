#include "platform/os/utf8_cut.h"

#include <cstring>

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the character that starts at `at`: the bytes of a
// well-formed sequence (no overlong form, no surrogate, nothing past
// U+10FFFF), or 1 for any other byte.
size_t CharacterLength(std::string_view text, size_t at) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  size_t length = lead < 0xC2 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 1;
  if (length == 1 || at + length > text.size()) return 1;
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(at + i))) return 1;
  }
  unsigned char second = byte(at + 1);
  if (lead == 0xE0 && second < 0xA0) return 1;  // overlong
  if (lead == 0xED && second >= 0xA0) return 1;  // surrogate
  if (lead == 0xF0 && second < 0x90) return 1;  // overlong
  if (lead == 0xF4 && second >= 0x90) return 1;  // past U+10FFFF
  return length;
}

}  // namespace

size_t Utf8Prefix(std::string_view text, size_t characters) {
  size_t at = 0;
  for (size_t count = 0; count < characters && at < text.size(); ++count) {
    at += CharacterLength(text, at);
  }
  return at;
}

size_t Utf8PrefixBytes(std::string_view text, size_t bytes) {
  if (text.size() <= bytes) return text.size();
  size_t at = 0;
  while (at < text.size()) {
    size_t next = at + CharacterLength(text, at);
    if (next > bytes) break;
    at = next;
  }
  return at;
}

void Utf8Cut(char* buffer, size_t characters) {
  buffer[Utf8Prefix(std::string_view(buffer, std::strlen(buffer)), characters)] = '\0';
}
