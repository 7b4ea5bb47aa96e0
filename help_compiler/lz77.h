// The help file's LZ77: groups of one flag byte and eight items, bit 0 first;
// a clear bit is a literal byte, a set bit a 16-bit code that copies
// (code >> 12) + 3 bytes from (code & 0xFFF) + 1 bytes back. Topic blocks,
// the phrase text and pictures use it; each compressed object starts with an
// empty window, so no copy may reach before the object's first byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct Lz77Decoded {
  std::string data;
  std::string error;  // empty when the input was sound
  std::size_t consumed = 0;  // input bytes read
  bool ok() const { return error.empty(); }
};

// Decodes `input` whole, or until `max_output` bytes have been produced (the
// rest of the input is then ignored: topic blocks are padded with zeros). A
// copy that reaches before the start, or a code cut short, is an error.
Lz77Decoded Lz77Decode(std::string_view input, std::size_t max_output = SIZE_MAX);

// How the code is chosen: Greedy takes the longest copy found where it
// stands; Smallest the items that make the shortest code (or, with a limit,
// that hold the longest prefix). Smallest looks for a copy at every byte
// and takes about half again the processor time: it is used where the input
// is small (the phrase text); on topic blocks it saved under 1 % at HIGH.
enum class Lz77Parse { Greedy, Smallest };

// Encodes `input` as one object (empty window at its start), matching over
// the 4096-byte window. Lz77Decode(Lz77Encode(x)).data == x.
std::string Lz77Encode(std::string_view input, Lz77Parse parse = Lz77Parse::Greedy);

// A byte range [begin, end) of an input.
struct ByteRange {
  std::size_t begin = 0;
  std::size_t end = 0;
};

struct Lz77Block {
  std::string bytes;         // the encoded stream, at most `max_output` bytes
  std::size_t consumed = 0;  // input bytes it decodes to: a prefix of the input
};

// Encodes a prefix of `input` as one object, in at most `max_output` bytes:
// the whole input, or as much as fills them (then the code is `max_output`
// bytes long, or one less where a new group would start: a flag byte that
// ends the room decodes to nothing). The bytes of `literal_ranges` (sorted, not
// overlapping) are stored as literals and never copied from, so that their
// values change neither the code's length nor its copies: they can be set
// later with Lz77RefreshLiterals. Lz77EncodePrefix(x, {}, SIZE_MAX).bytes ==
// Lz77Encode(x).
Lz77Block Lz77EncodePrefix(std::string_view input, const std::vector<ByteRange>& literal_ranges,
                           std::size_t max_output, Lz77Parse parse = Lz77Parse::Greedy);

// Rewrites every literal of `encoded` with the byte at its place in
// `decoded`: after bytes kept as literals changed, the code decodes to
// `decoded` again. The copies must still be right (their sources unchanged).
void Lz77RefreshLiterals(std::string& encoded, std::string_view decoded);

// Sets bytes that `encoded` stores as literals, given as (decoded offset,
// value) in ascending order, as Lz77RefreshLiterals would from a decoded
// text holding them.
void Lz77SetLiterals(std::string& encoded, const std::vector<std::pair<std::uint32_t, std::uint8_t>>& bytes);
