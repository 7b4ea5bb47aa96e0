// Cutting a setting's text to a number of characters without splitting a
// UTF-8 character. A byte that does not begin a well-formed UTF-8 sequence
// counts as one character, so ASCII and other 8-bit text are cut where a
// count of bytes would cut them.
#pragma once

#include <cstddef>
#include <string_view>

// The bytes a buffer needs for `capacity` - 1 characters and a terminator:
// four bytes for each character.
constexpr int Utf8Capacity(int capacity) { return (capacity - 1) * 4 + 1; }

// The length in bytes of the first `characters` characters of `text` (all
// of it when it has fewer).
size_t Utf8Prefix(std::string_view text, size_t characters);

// The length in bytes of the longest start of `text` that has at most
// `bytes` bytes and ends between two characters.
size_t Utf8PrefixBytes(std::string_view text, size_t bytes);

// Cuts the zero-terminated `buffer` after its first `characters` characters.
void Utf8Cut(char* buffer, size_t characters);
