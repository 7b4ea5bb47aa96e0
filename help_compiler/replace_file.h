// Writing an output file in one step, so that a failed run leaves the
// previous file as it was.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Writes `bytes` to a new file beside `path` and renames it over `path`.
// Readers see the old file or the new one, never a part. On failure the new
// file is removed, `path` is untouched and `why` says what failed.
bool ReplaceFileContent(const std::string& path, std::string_view bytes, std::string& why);

// The same for a file written from `pieces`, one after the other.
bool ReplaceFileContent(const std::string& path, const std::vector<std::string_view>& pieces, std::string& why);
