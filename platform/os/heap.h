// Memory and the system's pages: freed memory given back, whichever
// allocator the program was linked with (the C library's, or jemalloc, the
// programs' own), and pages made before they are filled.
#pragma once

#include <cstddef>

// Returns the unused room of the heaps to the system: after a stage that
// freed much of what it made, so that the next one does not come on top of
// it. Takes a few milliseconds; call it seldom.
void ReturnFreedMemory();

// Makes the system give [data, data + size) its pages now, as writes
// would, so that whoever fills the buffer later takes no page faults: done
// on another thread ahead of the one that fills it. A no-op where the
// system cannot.
void PrefaultPages(void* data, std::size_t size);
