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

// 2^15 chains: in a window of 4096 positions few prefixes share one.
constexpr unsigned kHashBits = 15;

// A block's positions must fit above the base: the largest block is far
// smaller than what is left.
constexpr std::uint32_t kLastBase = 0xF0000000u;

struct HashChains {
  std::vector<std::uint32_t> head = std::vector<std::uint32_t>(std::size_t{1} << kHashBits, 0);
  std::vector<std::uint32_t> previous = std::vector<std::uint32_t>(kWindow, 0);
  std::uint32_t base = 0;

  void Clear() {
    std::fill(head.begin(), head.end(), 0);
    std::fill(previous.begin(), previous.end(), 0);
    base = 0;
  }
};

HashChains& ThreadChains() {
  thread_local HashChains chains;
  return chains;
}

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
  return Lz77EncodePrefix(input, {}, SIZE_MAX).bytes;
}

Lz77Block Lz77EncodePrefix(std::string_view input, const std::vector<ByteRange>& literal_ranges,
                           std::size_t max_output) {
  Lz77Block block;
  std::string& out = block.bytes;
  out.reserve(std::min(max_output, input.size() + input.size() / 8 + 1));
  const auto* data = reinterpret_cast<const unsigned char*>(input.data());
  const std::size_t size = input.size();
  // fixed[p]: byte p stays a literal and no copy reads it. A copy from
  // candidate c to p of length n reads c..c+n-1 and writes p..p+n-1; both
  // must be free of fixed bytes.
  std::vector<unsigned char> fixed;
  if (!literal_ranges.empty()) {
    fixed.assign(size, 0);
    for (const ByteRange& range : literal_ranges)
      for (std::size_t i = range.begin; i < std::min(range.end, size); ++i) fixed[i] = 1;
  }
  auto is_fixed = [&](std::size_t p) { return !fixed.empty() && fixed[p]; };
  // Hash chains over three-byte prefixes: head[h] is the last position with
  // hash h, previous[p % kWindow] the one before p with the same hash. The
  // tables stay with the thread from block to block, so that a block does
  // not clear them: a position is stored as base + p + 1, and what earlier
  // blocks stored is at most base, which means none.
  HashChains& chains = ThreadChains();
  if (chains.base > kLastBase) chains.Clear();
  const std::uint32_t base = chains.base;
  chains.base += static_cast<std::uint32_t>(size) + 1;
  std::uint32_t* head = chains.head.data();
  std::uint32_t* previous = chains.previous.data();
  auto hash_at = [&](std::size_t p) {
    std::uint32_t prefix = unsigned{data[p]} << 16 | unsigned{data[p + 1]} << 8 | data[p + 2];
    return (prefix * 2654435761u) >> (32 - kHashBits);
  };
  auto insert = [&](std::size_t p) {
    if (p + kMinMatch > size) return;
    unsigned h = hash_at(p);
    previous[p % kWindow] = head[h];
    head[h] = base + static_cast<std::uint32_t>(p) + 1;
  };

  std::size_t flag_at = 0;
  int items = 8;  // a new group starts before the first item
  std::size_t p = 0;
  while (p < size) {
    std::size_t best_length = 0, best_distance = 0;
    if (p + kMinMatch <= size && !is_fixed(p)) {
      std::size_t limit = std::min(kMaxMatch, size - p);
      if (!fixed.empty())
        for (std::size_t i = 1; i < limit; ++i)
          if (fixed[p + i]) { limit = i; break; }
      std::uint32_t candidate = head[hash_at(p)];
      for (int chain = 0; candidate > base && chain < kMaxChain; ++chain) {
        std::size_t c = candidate - base - 1;
        if (p - c > kWindow) break;
        // Only a candidate that beats the best so far is compared whole.
        if (best_length < limit && data[c + best_length] == data[p + best_length]) {
          std::size_t length = 0;
          while (length < limit && data[c + length] == data[p + length] && !is_fixed(c + length)) ++length;
          if (length > best_length) {
            best_length = length;
            best_distance = p - c;
            if (length == limit) break;
          }
        }
        std::uint32_t next = previous[c % kWindow];
        if (next >= candidate) break;  // the slot was reused by a later position
        candidate = next;
      }
    }
    bool copy = best_length >= kMinMatch;
    std::size_t group = items == 8 ? 1 : 0;
    // Where a copy does not fit, a literal may: the code fills its room.
    if (copy && out.size() + group + 2 > max_output) copy = false;
    if (out.size() + group + 1 > max_output) break;
    if (items == 8) {
      flag_at = out.size();
      out.push_back(0);
      items = 0;
    }
    if (copy) {
      unsigned code = static_cast<unsigned>(((best_length - kMinMatch) << 12) | (best_distance - 1));
      out[flag_at] = static_cast<char>(static_cast<unsigned char>(out[flag_at]) | (1u << items));
      out.push_back(static_cast<char>(code & 0xFF));
      out.push_back(static_cast<char>(code >> 8));
      for (std::size_t i = 0; i < best_length; ++i) insert(p + i);
      p += best_length;
    } else {
      out.push_back(static_cast<char>(data[p]));
      insert(p);
      ++p;
    }
    ++items;
  }
  block.consumed = p;
  return block;
}

namespace {

// Goes through the items of `encoded` while `more(decoded offset)` holds,
// telling `literal` each literal byte (which it may change) and its place
// in the decoded text.
template <typename More, typename Literal>
void ForEachLiteral(std::string& encoded, More more, Literal literal) {
  std::size_t produced = 0, pos = 0;
  while (pos < encoded.size() && more(produced)) {
    unsigned flags = static_cast<unsigned char>(encoded[pos++]);
    for (int bit = 0; bit < 8 && pos < encoded.size() && more(produced); ++bit) {
      if (flags & (1u << bit)) {
        if (pos + 2 > encoded.size()) return;
        unsigned code = static_cast<unsigned char>(encoded[pos]) |
                        static_cast<unsigned>(static_cast<unsigned char>(encoded[pos + 1])) << 8;
        pos += 2;
        produced += (code >> 12) + kMinMatch;
      } else {
        literal(produced++, encoded[pos++]);
      }
    }
  }
}

}  // namespace

void Lz77RefreshLiterals(std::string& encoded, std::string_view decoded) {
  ForEachLiteral(
      encoded, [&](std::size_t produced) { return produced < decoded.size(); },
      [&](std::size_t at, char& byte) { byte = decoded[at]; });
}

void Lz77SetLiterals(std::string& encoded, const std::vector<std::pair<std::uint32_t, std::uint8_t>>& bytes) {
  std::size_t next = 0;
  ForEachLiteral(
      encoded,
      [&](std::size_t produced) {
        // A byte that a copy made is not the code's to set.
        while (next < bytes.size() && bytes[next].first < produced) ++next;
        return next < bytes.size();
      },
      [&](std::size_t at, char& byte) {
        if (bytes[next].first == at) byte = static_cast<char>(bytes[next++].second);
      });
}
