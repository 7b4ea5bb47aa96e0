// The header file pass: a C header that gives CREATE the context number 1
// and the metascript's topics 2, 3, 4 and onward in reading order.
#pragma once

#include <string>

// Returns -1 when the header file was written to the end, 0 when the pass
// failed (after showing the failure).
int CreateHeaderFromMetascript(const std::string& InFilename, const std::string& HeaderFilename);
