// libFuzzer target: the settings file's reader and writer on arbitrary
// files.
//
// The input is cut at \x01 bytes into the file's content, a section, a key,
// a value, and a second section and key. After the value is written:
// reading the key gives the value (trimmed, up to its first line break);
// the second key reads as before unless it names the same setting; and
// every line of the old file is still there, in order, but the key's own.
// A write that is refused leaves the file as it was.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/profile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const std::string& FilePath() {
  static const WorkFolder folder;
  static const std::string path = folder.path() + "/settings.ini";
  return path;
}

std::string Read(std::string_view section, std::string_view key) {
  std::vector<char> buffer(4096 + 1);
  int count = GetPrivateProfileString(section, key, "\x02missing", buffer.data(),
                                      static_cast<int>(buffer.size()), FilePath());
  return std::string(buffer.data(), static_cast<size_t>(count));
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) {
  a = Trimmed(a);
  b = Trimmed(b);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// The lines of a file without their line ends.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    if (end < text.size() && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return lines;
}

// Whether `after` is `before` with at most one line changed and any lines
// added: all lines but at most one stand before or after the changes.
bool LinesSurvive(const std::vector<std::string_view>& before, const std::vector<std::string_view>& after) {
  size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
    ++suffix;
  }
  return before.size() - prefix - suffix <= 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view content = Part(input);
  std::string_view section = Part(input), key = Part(input), value = Part(input);
  std::string_view other_section = Part(input), other_key = Part(input);
  WriteBytes(FilePath(), content);

  std::string other_before = Read(other_section, other_key);
  bool written = WritePrivateProfileString(section, key, value, FilePath());
  std::string after = ReadBytes(FilePath());
  if (!written) {
    Check(after == content, "a refused write leaves the file alone");
    return 0;
  }
  std::string_view expected = Trimmed(value.substr(0, std::min(value.find_first_of("\r\n"), value.size())));
  if (expected.size() <= 4096) Check(Read(section, key) == expected, "a written key reads back");
  if (!(SameName(section, other_section) && SameName(key, other_key))) {
    Check(Read(other_section, other_key) == other_before, "another key keeps its value");
  }
  Check(LinesSurvive(Lines(content), Lines(after)), "every other line survives");
  return 0;
}
