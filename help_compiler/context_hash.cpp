#include "help_compiler/context_hash.h"

namespace {

// The value of a byte in the hash; 0 for bytes that add nothing.
std::uint32_t HashValue(unsigned char c) {
  if (c >= '1' && c <= '9') return c - '0';
  if (c == '0') return 10;
  if (c == '!') return 11;
  if (c == '.') return 12;
  if (c == '_') return 13;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 17;
  if (c >= 'a' && c <= 'z') return c - 'a' + 17;
  return 0;
}

}  // namespace

std::int32_t ContextHash(std::string_view context) {
  std::uint32_t hash = 0;
  for (char c : context) hash = hash * 43u + HashValue(static_cast<unsigned char>(c));
  return static_cast<std::int32_t>(hash);
}

bool IsValidContextString(std::string_view context) {
  if (context.empty()) return false;
  for (char c : context) {
    bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
              c == '.' || c == '_';
    if (!ok) return false;
  }
  return true;
}
