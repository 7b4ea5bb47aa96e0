// Context strings: the hash under which a help file finds a topic, and which
// strings a Windows 3.1 help file allows.
#pragma once

#include <cstdint>
#include <string_view>

// hash = hash * 43 + value(c) over the bytes, modulo 2^32, read as signed;
// letters count without regard to case.
std::int32_t ContextHash(std::string_view context);

constexpr std::size_t kMaxContextLength = 255;

// Only 0-9 A-Z a-z . _ and not empty (the length is checked apart).
bool IsValidContextString(std::string_view context);
