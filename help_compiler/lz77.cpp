#include "help_compiler/lz77.h"

#include <algorithm>
#include <bit>
#include <cstring>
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

std::string Lz77Encode(std::string_view input, Lz77Parse parse) {
  return Lz77EncodePrefix(input, {}, SIZE_MAX, parse).bytes;
}

namespace {

// The bytes that `a` and `b` have the same from their starts, at most
// `limit` and before the first of `a` that `fixed` marks (0xFF; none
// without it); eight at a time where eight more are within the limit.
std::size_t MatchLength(const unsigned char* a, const unsigned char* b, const unsigned char* fixed,
                        std::size_t limit) {
  std::size_t length = 0;
  // (The first differing byte is the lowest of the word on a little-endian
  // machine; elsewhere the bytes are compared one by one.)
  for (; std::endian::native == std::endian::little && length + 8 <= limit; length += 8) {
    std::uint64_t x, y, f = 0;
    std::memcpy(&x, a + length, 8);
    std::memcpy(&y, b + length, 8);
    if (fixed != nullptr) std::memcpy(&f, fixed + length, 8);
    if (std::uint64_t differ = (x ^ y) | f; differ != 0)
      return length + static_cast<std::size_t>(std::countr_zero(differ)) / 8;
  }
  while (length < limit && a[length] == b[length] && (fixed == nullptr || !fixed[length])) ++length;
  return length;
}

// How many of the bytes from `fixed` on, at most kMaxMatch, are not marked
// (0xFF) before the first that is; read eight at a time.
std::size_t FreeBytes(const unsigned char* fixed) {
  std::size_t free = 0;
  for (; free < kMaxMatch; free += 8) {
    std::uint64_t word;
    std::memcpy(&word, fixed + free, 8);
    if (word != 0) {
      if constexpr (std::endian::native == std::endian::little)
        return std::min(kMaxMatch, free + static_cast<std::size_t>(std::countr_zero(word)) / 8);
      std::size_t i = free;
      while (!fixed[i]) ++i;
      return std::min(kMaxMatch, i);
    }
  }
  return kMaxMatch;
}

// The longest copies for a block's positions: hash chains over three-byte
// prefixes, head[h] the last position with hash h, previous[p % kWindow]
// the one before p with the same hash. The tables stay with the thread from
// block to block, so that a block does not clear them: a position is
// stored as base + p + 1, and what earlier blocks stored is at most base,
// which means none.
class MatchFinder {
 public:
  MatchFinder(std::string_view input, const std::vector<ByteRange>& literal_ranges)
      : data_(reinterpret_cast<const unsigned char*>(input.data())), size_(input.size()), chains_(ThreadChains()) {
    // fixed_[p] (0xFF): byte p stays a literal and no copy reads it. A
    // copy from c to p of length n reads c..c+n-1 and writes p..p+n-1; both
    // must be free of fixed bytes.
    if (!literal_ranges.empty()) {
      // (Room for a word's reading past the end.)
      fixed_.assign(size_ + kMaxMatch + 8, 0);
      for (const ByteRange& range : literal_ranges)
        for (std::size_t i = range.begin; i < std::min(range.end, size_); ++i) fixed_[i] = 0xFF;
    }
    if (chains_.base > kLastBase) chains_.Clear();
    base_ = chains_.base;
    chains_.base += static_cast<std::uint32_t>(size_) + 1;
  }

  // The longest copy to p found, as (length, distance); length 0 for none.
  std::pair<std::size_t, std::size_t> Longest(std::size_t p) const {
    if (p + kMinMatch > size_) return {0, 0};
    std::size_t limit = std::min(kMaxMatch, size_ - p);
    const unsigned char* fixed = fixed_.empty() ? nullptr : fixed_.data();
    if (fixed != nullptr) {
      limit = std::min(limit, FreeBytes(fixed + p));
      if (limit < kMinMatch) return {0, 0};
    }
    std::size_t best_length = 0, best_distance = 0;
    const std::uint32_t* previous = chains_.previous.data();
    const unsigned char* here = data_ + p;
    std::uint32_t candidate = chains_.head[HashAt(p)];
    for (int chain = 0; candidate > base_ && chain < kMaxChain; ++chain) {
      std::size_t c = candidate - base_ - 1;
      if (p - c > kWindow) break;
      // Only a candidate that can beat the best so far is compared whole.
      const unsigned char* there = data_ + c;
      if (there[best_length] == here[best_length]) {
        std::size_t length = MatchLength(there, here, fixed == nullptr ? nullptr : fixed + c, limit);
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
    return {best_length, best_distance};
  }

  void Insert(std::size_t p) {
    if (p + kMinMatch > size_) return;
    unsigned h = HashAt(p);
    chains_.previous[p % kWindow] = chains_.head[h];
    chains_.head[h] = base_ + static_cast<std::uint32_t>(p) + 1;
  }

 private:
  unsigned HashAt(std::size_t p) const {
    std::uint32_t prefix = unsigned{data_[p]} << 16 | unsigned{data_[p + 1]} << 8 | data_[p + 2];
    return (prefix * 2654435761u) >> (32 - kHashBits);
  }

  const unsigned char* data_;
  std::size_t size_;
  HashChains& chains_;
  std::uint32_t base_ = 0;
  std::vector<unsigned char> fixed_;
};

// Writes items into groups of a flag byte and eight items.
class ItemWriter {
 public:
  explicit ItemWriter(std::string& out) : out_(out) {}

  // The bytes the next literal or copy takes, with the flag byte it may start.
  std::size_t Cost(bool copy) const { return (items_ == 8 ? 1 : 0) + (copy ? 2 : 1); }

  void Literal(char byte) {
    StartItem();
    out_.push_back(byte);
  }

  void Copy(std::size_t length, std::size_t distance) {
    StartItem();
    unsigned code = static_cast<unsigned>(((length - kMinMatch) << 12) | (distance - 1));
    out_[flag_at_] = static_cast<char>(static_cast<unsigned char>(out_[flag_at_]) | (1u << (items_ - 1)));
    out_.push_back(static_cast<char>(code & 0xFF));
    out_.push_back(static_cast<char>(code >> 8));
  }

 private:
  void StartItem() {
    if (items_ == 8) {
      flag_at_ = out_.size();
      out_.push_back(0);
      items_ = 0;
    }
    ++items_;
  }

  std::string& out_;
  std::size_t flag_at_ = 0;
  int items_ = 8;  // a new group starts before the first item
};

// Each position's longest copy taken where found, else a literal.
std::size_t EncodeGreedy(std::string_view input, MatchFinder& finder, std::size_t max_output, std::string& out) {
  ItemWriter writer(out);
  std::size_t p = 0;
  while (p < input.size()) {
    auto [length, distance] = finder.Longest(p);
    bool copy = length >= kMinMatch;
    // Where a copy does not fit, a literal may: the code fills its room.
    if (copy && out.size() + writer.Cost(true) > max_output) copy = false;
    if (out.size() + writer.Cost(false) > max_output) break;
    if (copy) {
      writer.Copy(length, distance);
      for (std::size_t i = 0; i < length; ++i) finder.Insert(p + i);
      p += length;
    } else {
      writer.Literal(input[p]);
      finder.Insert(p);
      ++p;
    }
  }
  return p;
}

// The fewest bits for each prefix of the input, found in one pass forward:
// a literal takes 9 bits (its byte and its flag), a copy of any length 17,
// and a position's longest copy gives it every shorter one too. The code
// of the longest prefix whose bits fit `max_output` bytes is then written.
std::size_t EncodeSmallest(std::string_view input, MatchFinder& finder, std::size_t max_output,
                           std::string& out) {
  constexpr std::uint32_t kLiteralBits = 9, kCopyBits = 17;
  constexpr std::uint32_t kNone = UINT32_MAX;
  const std::size_t size = input.size();
  const std::uint64_t room_bits = max_output == SIZE_MAX ? UINT64_MAX : std::uint64_t{max_output} * 8;
  const std::uint64_t last_bits = max_output == SIZE_MAX ? UINT64_MAX : room_bits + 1;
  struct Step {
    std::uint32_t bits = kNone;  // of the best code of the prefix that ends here
    std::uint16_t length = 0;    // of the item that ends it: 1 a literal
    std::uint16_t distance = 0;
  };
  std::vector<Step> best(size + 1);
  best[0].bits = 0;
  std::size_t reached = 0;  // the last prefix whose bits are final
  for (std::size_t p = 0; p < size; ++p) {
    std::uint32_t bits = best[p].bits;
    // A longer prefix takes at most one bit less than this one (a copy over
    // p cut at p, or one or two literals instead), so none beyond fits.
    if (bits > last_bits) break;
    reached = p + 1;
    auto [length, distance] = finder.Longest(p);
    finder.Insert(p);
    if (bits + kLiteralBits < best[p + 1].bits) best[p + 1] = {bits + kLiteralBits, 1, 0};
    for (std::size_t l = kMinMatch; l <= length; ++l)
      if (bits + kCopyBits < best[p + l].bits)
        best[p + l] = {bits + kCopyBits, static_cast<std::uint16_t>(l), static_cast<std::uint16_t>(distance)};
  }
  std::size_t end = 0;
  for (std::size_t q = reached; q > 0; --q)
    if (best[q].bits <= room_bits) {
      end = q;
      break;
    }
  std::vector<std::size_t> ends;
  for (std::size_t q = end; q > 0; q -= best[q].length) ends.push_back(q);
  ItemWriter writer(out);
  for (std::size_t i = ends.size(); i-- > 0;) {
    const Step& step = best[ends[i]];
    if (step.length == 1) writer.Literal(input[ends[i] - 1]);
    else writer.Copy(step.length, step.distance);
  }
  return end;
}

}  // namespace

Lz77Block Lz77EncodePrefix(std::string_view input, const std::vector<ByteRange>& literal_ranges,
                           std::size_t max_output, Lz77Parse parse) {
  Lz77Block block;
  block.bytes.reserve(std::min(max_output, input.size() + input.size() / 8 + 1));
  MatchFinder finder(input, literal_ranges);
  block.consumed = parse == Lz77Parse::Smallest ? EncodeSmallest(input, finder, max_output, block.bytes)
                                                 : EncodeGreedy(input, finder, max_output, block.bytes);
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
