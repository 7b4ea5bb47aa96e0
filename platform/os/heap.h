// Giving freed memory back to the system, whichever allocator the program
// was linked with: the C library's, or jemalloc (the programs' own).
#pragma once

// Returns the unused room of the heaps to the system: after a stage that
// freed much of what it made, so that the next one does not come on top of
// it. Takes a few milliseconds; call it seldom.
void ReturnFreedMemory();
