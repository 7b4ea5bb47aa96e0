#include "platform/os/paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

std::string CurrentDirectory() {
  // getcwd wants a buffer big enough for the whole name: grow it until it
  // fits. The kernel refuses names past a few pages, so this ends soon.
  constexpr size_t kLargest = 1 << 20;
  for (size_t size = 256; size <= kLargest; size *= 2) {
    std::string buffer(size, '\0');
    if (::getcwd(buffer.data(), buffer.size()) != nullptr) {
      buffer.resize(std::strlen(buffer.c_str()));
      return buffer;
    }
    if (errno != ERANGE) break;
  }
  return "";
}
