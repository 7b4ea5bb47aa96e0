#include "help_compiler/lz77.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t kWindow = 4096;
constexpr std::size_t kMinMatch = 3;
constexpr std::size_t kMaxMatch = 18;
// Candidates looked at per position: enough for help text, and it bounds the
// time on inputs of long runs.
constexpr int kMaxChain = 64;

}  // namespace

Lz77Decoded Lz77Decode(std::string_view input, std::size_t max_output) {
  Lz77Decoded result;
  std::string& out = result.data;
  std::size_t pos = 0;
  while (pos < input.size() && out.size() < max_output) {
    unsigned flags = static_cast<unsigned char>(input[pos++]);
    for (int bit = 0; bit < 8 && pos < input.size() && out.size() < max_output; ++bit) {
      if (!(flags & (1u << bit))) {
        out.push_back(input[pos++]);
        continue;
      }
      if (pos + 2 > input.size()) {
        result.error = "a copy code is cut short at byte " + std::to_string(pos);
        return result;
      }
      unsigned code = static_cast<unsigned char>(input[pos]) |
                      static_cast<unsigned>(static_cast<unsigned char>(input[pos + 1])) << 8;
      pos += 2;
      std::size_t length = (code >> 12) + kMinMatch;
      std::size_t distance = (code & 0xFFF) + 1;
      if (distance > out.size()) {
        result.error = "a copy reaches " + std::to_string(distance) + " bytes back from byte " +
                       std::to_string(out.size()) + ", before the start";
        return result;
      }
      for (std::size_t i = 0; i < length && out.size() < max_output; ++i)
        out.push_back(out[out.size() - distance]);
    }
  }
  result.consumed = pos;
  return result;
}

std::string Lz77Encode(std::string_view input) {
  std::string out;
  out.reserve(input.size() + input.size() / 8 + 1);
  // Hash chains over three-byte prefixes: head[h] is the last position with
  // hash h, previous[p % kWindow] the one before p with the same hash.
  constexpr std::size_t kHashSize = 1 << 13;
  std::vector<std::int64_t> head(kHashSize, -1);
  std::vector<std::int64_t> previous(kWindow, -1);
  auto hash_at = [&](std::size_t p) {
    auto c = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(input[i])); };
    return ((c(p) << 10) ^ (c(p + 1) << 5) ^ c(p + 2)) & (kHashSize - 1);
  };
  auto insert = [&](std::size_t p) {
    if (p + kMinMatch > input.size()) return;
    unsigned h = hash_at(p);
    previous[p % kWindow] = head[h];
    head[h] = static_cast<std::int64_t>(p);
  };

  std::size_t flag_at = 0;
  int items = 8;  // a new group starts before the first item
  std::size_t p = 0;
  while (p < input.size()) {
    if (items == 8) {
      flag_at = out.size();
      out.push_back(0);
      items = 0;
    }
    std::size_t best_length = 0, best_distance = 0;
    if (p + kMinMatch <= input.size()) {
      std::size_t limit = std::min(kMaxMatch, input.size() - p);
      std::int64_t candidate = head[hash_at(p)];
      for (int chain = 0; candidate >= 0 && chain < kMaxChain; ++chain) {
        std::size_t c = static_cast<std::size_t>(candidate);
        if (p - c > kWindow) break;
        std::size_t length = 0;
        while (length < limit && input[c + length] == input[p + length]) ++length;
        if (length > best_length) {
          best_length = length;
          best_distance = p - c;
          if (length == limit) break;
        }
        std::int64_t next = previous[c % kWindow];
        if (next >= candidate) break;  // the slot was reused by a later position
        candidate = next;
      }
    }
    if (best_length >= kMinMatch) {
      unsigned code = static_cast<unsigned>(((best_length - kMinMatch) << 12) | (best_distance - 1));
      out[flag_at] = static_cast<char>(static_cast<unsigned char>(out[flag_at]) | (1u << items));
      out.push_back(static_cast<char>(code & 0xFF));
      out.push_back(static_cast<char>(code >> 8));
      for (std::size_t i = 0; i < best_length; ++i) insert(p + i);
      p += best_length;
    } else {
      out.push_back(input[p]);
      insert(p);
      ++p;
    }
    ++items;
  }
  return out;
}
