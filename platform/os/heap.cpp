#include "platform/os/heap.h"

#include <cstddef>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// jemalloc's control interface, where the program is linked with it; null
// otherwise (weak: the tests link the C library's allocator alone).
extern "C" int mallctl(const char* name, void* old_value, std::size_t* old_size, void* new_value,
                       std::size_t new_size) __attribute__((weak));

void ReturnFreedMemory() {
  if (mallctl != nullptr) {
    // MALLCTL_ARENAS_ALL: every arena's unused pages.
    mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
    return;
  }
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}
