// Little-endian integers and the help file's compressed integers, appended to
// a byte string.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

inline void AppendU8(std::string& out, std::uint32_t v) { out.push_back(static_cast<char>(v & 0xFF)); }

inline void AppendU16(std::string& out, std::uint32_t v) {
  AppendU8(out, v);
  AppendU8(out, v >> 8);
}

inline void AppendU32(std::string& out, std::uint32_t v) {
  AppendU16(out, v & 0xFFFF);
  AppendU16(out, v >> 16);
}

inline void AppendI32(std::string& out, std::int32_t v) { AppendU32(out, static_cast<std::uint32_t>(v)); }

inline void AppendStringZ(std::string& out, std::string_view s) {
  out.append(s);
  out.push_back('\0');
}

inline void PatchU32(std::string& out, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// cushort: one byte v*2 below 128, else two bytes v*2+1.
inline void AppendCUShort(std::string& out, std::uint32_t v) {
  if (v < 0x80) AppendU8(out, v * 2);
  else AppendU16(out, v * 2 + 1);
}

// cshort: cushort of v+64 (one byte) or v+16384 (two bytes).
inline void AppendCShort(std::string& out, std::int32_t v) {
  if (v >= -64 && v < 64) AppendU8(out, static_cast<std::uint32_t>(v + 64) * 2);
  else AppendU16(out, static_cast<std::uint32_t>(v + 16384) * 2 + 1);
}

// culong: two bytes v*2 below 32768, else four bytes v*2+1.
inline void AppendCULong(std::string& out, std::uint32_t v) {
  if (v < 0x8000) AppendU16(out, v * 2);
  else AppendU32(out, v * 2 + 1);
}

// cslong: culong of v+16384 (two bytes) or v+0x40000000 (four bytes).
inline void AppendCSLong(std::string& out, std::int32_t v) {
  if (v >= -16384 && v < 16384) AppendU16(out, static_cast<std::uint32_t>(v + 16384) * 2);
  else AppendU32(out, (static_cast<std::uint32_t>(v) + 0x40000000u) * 2 + 1);
}
