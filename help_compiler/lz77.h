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

// Encodes `input` as one object (empty window at its start); greedy matching
// over the 4096-byte window. Lz77Decode(Lz77Encode(x)).data == x.
std::string Lz77Encode(std::string_view input);
