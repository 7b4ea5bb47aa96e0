#include "help_compiler/internal_files.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <unordered_map>

#include "help_compiler/btree_builder.h"
#include "help_compiler/byte_writer.h"

namespace {

constexpr std::size_t kFaceNameSize = 20;

void AppendSystemRecord(std::string& out, std::uint16_t type, const std::string& data) {
  AppendU16(out, type);
  AppendU16(out, static_cast<std::uint32_t>(data.size()));
  out += data;
}

std::string StringZ(const std::string& s) {
  std::string out;
  AppendStringZ(out, s);
  return out;
}

void AppendColour(std::string& out, const std::optional<std::uint32_t>& colour, bool foreground) {
  // Help compilers store the automatic (and black) foreground as 01 01 00.
  if (!colour || (foreground && *colour == 0)) {
    if (foreground) out += std::string("\x01\x01\x00", 3);
    else out += std::string("\xFF\xFF\xFF", 3);
    return;
  }
  AppendU8(out, *colour >> 16);
  AppendU8(out, *colour >> 8);
  AppendU8(out, *colour);
}

int ToLowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace

std::string SystemFile(const Project& project, std::uint32_t contents_offset, std::uint16_t flags) {
  std::string out;
  AppendU16(out, 0x036C);
  AppendU16(out, 21);  // minor: Windows 3.1
  AppendU16(out, 1);
  AppendU32(out, static_cast<std::uint32_t>(project.generation_date));
  AppendU16(out, flags);

  std::vector<std::string> order = project.system_order;
  for (const char* name : {"TITLE", "COPYRIGHT", "CONTENTS"})
    if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
  for (const std::string& name : order) {
    if (name == "TITLE") {
      if (!project.title.empty()) AppendSystemRecord(out, 1, StringZ(project.title));
    } else if (name == "COPYRIGHT") {
      AppendSystemRecord(out, 2, StringZ(project.copyright));
    } else if (name == "CONTENTS") {
      std::string data;
      AppendU32(data, contents_offset);
      AppendSystemRecord(out, 3, data);
    }
  }
  for (const std::string& macro : project.config_macros) AppendSystemRecord(out, 4, StringZ(macro));
  for (const WindowDefinition& window : project.windows) AppendSystemRecord(out, 6, WindowRecord(window));
  return out;
}

std::string WindowRecord(const WindowDefinition& window) {
  auto field = [](std::string text, std::size_t size) {
    text.resize(size - 1, '\0');  // the last byte stays NUL
    return text + '\0';
  };
  bool main = window.name.size() == 4 && std::tolower(static_cast<unsigned char>(window.name[0])) == 'm' &&
              std::tolower(static_cast<unsigned char>(window.name[1])) == 'a' &&
              std::tolower(static_cast<unsigned char>(window.name[2])) == 'i' &&
              std::tolower(static_cast<unsigned char>(window.name[3])) == 'n';
  std::uint16_t flags = 0x01 | 0x02;  // type and name
  if (!window.caption.empty()) flags |= 0x04;
  const std::optional<int>* place[] = {&window.x, &window.y, &window.width, &window.height};
  for (int i = 0; i < 4; ++i)
    if (*place[i]) flags |= static_cast<std::uint16_t>(0x08 << i);
  if (window.maximize) flags |= 0x80;
  if (window.rgb) flags |= 0x100;
  if (window.rgb_nonscroll) flags |= 0x200;
  std::string out;
  AppendU16(out, flags);
  out += field(main ? "main" : "secondary", 10);
  out += field(window.name, 9);
  out += field(window.caption, 51);
  for (const std::optional<int>* value : place) AppendU16(out, static_cast<std::uint32_t>(value->value_or(0)));
  AppendU16(out, static_cast<std::uint32_t>(window.maximize.value_or(0)));
  AppendU32(out, window.rgb.value_or(0));
  AppendU32(out, window.rgb_nonscroll.value_or(0));
  return out;
}

bool FontFileFits(std::size_t faces, std::size_t descriptors) {
  return descriptors <= 0xFFFF && 8 + std::max<std::size_t>(faces, 1) * kFaceNameSize <= 0xFFFF;
}

std::string FontFile(const std::vector<FontFace>& faces, const std::vector<FontDescriptor>& fonts) {
  std::vector<FontFace> names = faces;
  if (names.empty()) names.push_back({"Arial", 3});
  std::string out;
  AppendU16(out, static_cast<std::uint32_t>(names.size()));
  AppendU16(out, static_cast<std::uint32_t>(fonts.size()));
  AppendU16(out, 8);
  AppendU16(out, static_cast<std::uint32_t>(8 + names.size() * kFaceNameSize));
  for (const FontFace& face : names) {
    std::string name = face.name.substr(0, kFaceNameSize - 1);
    name.resize(kFaceNameSize, '\0');
    out += name;
  }
  for (const FontDescriptor& font : fonts) {
    const CharacterFormat& f = font.format;
    std::uint8_t attributes = (f.bold ? 0x01 : 0) | (f.italic ? 0x02 : 0) | (f.underline ? 0x04 : 0) |
                              (f.strike ? 0x08 : 0) | (f.double_underline ? 0x10 : 0) |
                              (f.small_caps ? 0x20 : 0);
    AppendU8(out, attributes);
    AppendU8(out, static_cast<std::uint32_t>(std::clamp(f.half_points, 1, 255)));
    AppendU8(out, static_cast<std::uint32_t>(font.family));
    AppendU16(out, static_cast<std::uint32_t>(f.face >= 0 && static_cast<std::size_t>(f.face) < names.size() ? f.face : 0));
    AppendColour(out, f.colour, true);
    AppendColour(out, std::nullopt, false);
  }
  return out;
}

std::string ContextFile(std::vector<ContextEntry> entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const ContextEntry& a, const ContextEntry& b) { return a.hash < b.hash; });
  BtreeEntries tree;
  tree.Reserve(entries.size(), entries.size() * 8);
  for (const ContextEntry& entry : entries) {
    AppendI32(tree.bytes(), entry.hash);
    tree.EndKey();
    AppendU32(tree.bytes(), entry.offset);
    tree.EndEntry();
  }
  return BuildBtree({0x0002, 0x0800, "L4"}, tree).bytes;
}

std::string ContextMapFile(const std::vector<MapNumber>& numbers) {
  std::string out;
  AppendU16(out, static_cast<std::uint32_t>(numbers.size()));
  for (const MapNumber& n : numbers) {
    AppendI32(out, n.number);
    AppendU32(out, n.offset);
  }
  return out;
}

std::string TitleFile(const std::vector<TitleEntry>& titles) {
  // Topics come in offset order already; the titles are sorted by reference.
  std::vector<const TitleEntry*> sorted;
  sorted.reserve(titles.size());
  for (const TitleEntry& title : titles) sorted.push_back(&title);
  auto by_offset = [](const TitleEntry* a, const TitleEntry* b) { return a->offset < b->offset; };
  if (!std::is_sorted(sorted.begin(), sorted.end(), by_offset))
    std::stable_sort(sorted.begin(), sorted.end(), by_offset);
  BtreeEntries tree;
  std::size_t bytes = 0;
  for (const TitleEntry* title : sorted) bytes += 5 + title->title.size();
  tree.Reserve(sorted.size(), bytes);
  for (const TitleEntry* title : sorted) {
    AppendU32(tree.bytes(), title->offset);
    tree.EndKey();
    AppendStringZ(tree.bytes(), title->title);
    tree.EndEntry();
  }
  return BuildBtree({0x0002, 0x0800, "Lz"}, tree).bytes;
}

bool KeywordLess(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    int ca = ToLowerAscii(static_cast<unsigned char>(a[i]));
    int cb = ToLowerAscii(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

KeywordFiles KeywordFilesFor(const std::vector<KeywordUse>& uses) { return KeywordFilesFor(OrderKeywords(uses), nullptr); }

std::vector<KeywordTopics> OrderKeywords(const std::vector<KeywordUse>& uses) {
  // Each keyword's topics gathered by hashing, then the keywords, far fewer
  // than their uses, sorted.
  std::vector<KeywordTopics> keywords;
  std::unordered_map<std::string_view, std::size_t> index;
  for (const KeywordUse& use : uses) {
    auto [known, added] = index.try_emplace(use.keyword, keywords.size());
    if (added) keywords.push_back({use.keyword, {}});
    std::vector<std::uint32_t>& topics = keywords[known->second].topics;
    if (topics.empty() || topics.back() != use.offset) topics.push_back(use.offset);
  }
  std::sort(keywords.begin(), keywords.end(),
            [](const KeywordTopics& a, const KeywordTopics& b) { return KeywordLess(a.keyword, b.keyword); });
  return keywords;
}

KeywordFiles KeywordFilesFor(const std::vector<KeywordTopics>& keywords,
                             const std::vector<std::uint32_t>* topic_offsets) {
  KeywordFiles files;
  BtreeEntries tree;
  std::vector<std::uint32_t> offsets;
  for (const auto& [keyword, topics] : keywords) {
    offsets.clear();
    for (std::uint32_t topic : topics) {
      std::uint32_t offset = topic_offsets ? (*topic_offsets)[topic] : topic;
      if (offsets.empty() || offsets.back() != offset) offsets.push_back(offset);
    }
    AppendStringZ(tree.bytes(), keyword);
    tree.EndKey();
    AppendU16(tree.bytes(), static_cast<std::uint32_t>(offsets.size()));
    AppendU32(tree.bytes(), static_cast<std::uint32_t>(files.data.size()));
    tree.EndEntry();
    for (std::uint32_t offset : offsets) AppendU32(files.data, offset);
  }
  Btree btree = BuildBtree({0x0002, 0x0800, "i24"}, tree);
  files.btree = std::move(btree.bytes);
  AppendU16(files.map, static_cast<std::uint32_t>(btree.leaves.size()));
  for (const BtreeLeafPage& leaf : btree.leaves) {
    AppendU32(files.map, static_cast<std::uint32_t>(leaf.first_entry));
    AppendU16(files.map, static_cast<std::uint32_t>(leaf.page));
  }
  return files;
}
