#include "help_compiler/whole_file.h"

#include <fstream>

#include "platform/os/files.h"

bool ReadWholeFile(const std::string& path, std::string& bytes) {
  if (!IsRegularFile(path)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  // In blocks, not a character at a time: headers and pictures can be large.
  bytes.clear();
  char block[1 << 16];
  while (in.read(block, sizeof block), in.gcount() > 0) bytes.append(block, static_cast<size_t>(in.gcount()));
  return !in.bad();
}
