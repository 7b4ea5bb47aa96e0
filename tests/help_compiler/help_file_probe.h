// A small reader of help files for the writer's tests: finds internal files
// and B+ tree entries by a lookup from the root, the way the viewer does it,
// and walks the |TOPIC chain. Written from the format, not from the writer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace probe {

inline std::uint32_t U16(std::string_view b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
inline std::uint32_t U32(std::string_view b, std::size_t at) { return U16(b, at) | U16(b, at + 2) << 16; }
inline std::int32_t I32(std::string_view b, std::size_t at) { return static_cast<std::int32_t>(U32(b, at)); }

// A B+ tree's key comparison: negative, 0 or positive for entry key vs the
// key looked for; `size` receives the entry key's length.
using KeyCompare = std::function<int(std::string_view entry, std::size_t& size)>;

struct BtreeHeader {
  std::uint32_t page_size, root, levels, pages, entries;
  std::string structure;
};

inline BtreeHeader ReadBtreeHeader(std::string_view tree) {
  return {U16(tree, 4), U16(tree, 26), U16(tree, 32), U16(tree, 30), U32(tree, 34),
          std::string(tree.substr(6, 16).data())};
}

// Every leaf entry in order, following NextPage from the first leaf; `entry`
// gets the page bytes from the entry on and returns the entry's full size.
inline void Enumerate(std::string_view tree, const std::function<std::size_t(std::string_view)>& entry) {
  BtreeHeader h = ReadBtreeHeader(tree);
  std::string_view pages = tree.substr(38);
  std::uint32_t page = h.root;
  for (std::uint32_t level = h.levels; level > 1; --level) page = U16(pages.substr(page * h.page_size), 4);
  while (page != 0xFFFF) {
    std::string_view p = pages.substr(page * h.page_size, h.page_size);
    int n = static_cast<std::int16_t>(U16(p, 2));
    std::size_t at = 8;
    for (int i = 0; i < n; ++i) at += entry(p.substr(at));
    page = U16(p, 6);
  }
}

// Root lookup: in index pages follow the last entry whose key is not
// greater; in the leaf, scan entries (whose whole size `entry_size` gives)
// up to the first greater key. Returns the found entry from after its key.
inline std::optional<std::string_view> Find(std::string_view tree, const KeyCompare& compare,
                                            const std::function<std::size_t(std::string_view)>& entry_size) {
  BtreeHeader h = ReadBtreeHeader(tree);
  std::string_view pages = tree.substr(38);
  std::uint32_t page = h.root;
  for (std::uint32_t level = h.levels; level > 1; --level) {
    std::string_view p = pages.substr(page * h.page_size, h.page_size);
    int n = static_cast<std::int16_t>(U16(p, 2));
    std::size_t at = 6;
    std::uint32_t child = U16(p, 4);
    for (int i = 0; i < n; ++i) {
      std::size_t size = 0;
      if (compare(p.substr(at), size) > 0) break;
      child = U16(p, at + size);
      at += size + 2;
    }
    page = child;
  }
  std::string_view p = pages.substr(page * h.page_size, h.page_size);
  int n = static_cast<std::int16_t>(U16(p, 2));
  std::size_t at = 8;
  for (int i = 0; i < n; ++i) {
    std::size_t size = 0;
    int c = compare(p.substr(at), size);
    if (c == 0) return p.substr(at + size);
    if (c > 0) return std::nullopt;
    at += entry_size(p.substr(at));
  }
  return std::nullopt;
}

inline KeyCompare StringKey(std::string key) {
  return [key](std::string_view entry, std::size_t& size) {
    std::string k(entry.data());
    size = k.size() + 1;
    return std::strcmp(k.c_str(), key.c_str());
  };
}

inline KeyCompare Int32Key(std::int32_t key) {
  return [key](std::string_view entry, std::size_t& size) {
    size = 4;
    std::int32_t k = I32(entry, 0);
    return k < key ? -1 : k > key ? 1 : 0;
  };
}

// An internal file's content (after its FILEHEADER), found through the
// directory from its root.
inline std::optional<std::string_view> InternalFile(std::string_view file, const std::string& name) {
  std::string_view directory = file.substr(U32(file, 4) + 9);
  auto data = Find(directory, StringKey(name), [](std::string_view e) { return std::strlen(e.data()) + 5; });
  if (!data) return std::nullopt;
  std::uint32_t at = U32(*data, 0);
  return file.substr(at + 9, U32(file, at + 4));
}

struct TopicRecord {
  std::uint32_t position;  // TOPICPOS
  std::uint8_t type;
  std::string data1, data2;
  std::uint32_t characters;  // TopicLength of a text record
  std::uint32_t offset;      // TOPICOFFSET where the record starts
};

// Walks the chain of TOPICLINKs from TOPICPOS 12 through NextBlock in an
// uncompressed |TOPIC.
inline std::vector<TopicRecord> TopicRecords(std::string_view topic) {
  std::string stream;
  for (std::size_t b = 0; b * 4096 < topic.size(); ++b) stream += topic.substr(b * 4096 + 12, 4084);
  std::vector<TopicRecord> records;
  std::uint32_t pos = 12;
  std::uint32_t characters = 0;
  while (pos != 0xFFFFFFFF && records.size() < 1000000) {
    std::size_t at = ((pos - 12) >> 14) * 4084 + ((pos - 12) & 0x3FFF);
    std::string_view r = std::string_view(stream).substr(at);
    std::uint32_t block_size = U32(r, 0), len2 = U32(r, 4), len1 = U32(r, 16);
    TopicRecord record{pos, static_cast<std::uint8_t>(r[20]), std::string(r.substr(21, len1 - 21)),
                       std::string(r.substr(len1, block_size - len1)), 0, 0};
    if (record.type == 0x20) {
      std::size_t i = (record.data1[0] & 1) ? 4 : 2;  // TopicSize
      unsigned char c = static_cast<unsigned char>(record.data1[i]);
      record.characters = (c & 1) ? U16(record.data1, i) / 2 : c / 2u;
    }
    if (records.empty() || ((records.back().position - 12) >> 14) != ((pos - 12) >> 14))
      characters = 0;
    record.offset = ((pos - 12) >> 14) * 0x8000 + characters;
    characters += record.characters;
    records.push_back(std::move(record));
    (void)len2;
    pos = U32(r, 12);
  }
  return records;
}

// A text record as readable marks: "{f0}" font, "{jump H}"/"{popup H}" with
// the hash in hex, "{macro M}", "{/}" hotspot end, "{line}", "{tab}",
// "{par}", "{~}", "{_}", "{bmc N}" (bml, bmr) picture N; the text between them as it is. `centred` receives
// the paragraph's alignment bit.
inline std::string TextMarks(const TopicRecord& record, bool* centred = nullptr,
                             std::vector<int>* fonts = nullptr) {
  const std::string& d = record.data1;
  std::size_t i = (d[0] & 1) ? 4 : 2;
  i += (d[i] & 1) ? 2 : 1;
  i += 4;
  std::uint32_t bits = U16(d, i);
  i += 2;
  if (centred) *centred = (bits & 0x0800) != 0;
  std::string out;
  std::size_t t = 0;
  char buffer[32];
  while (i < d.size()) {
    std::string text(record.data2.c_str() + t);
    t += text.size() + 1;
    out += text;
    unsigned char c = static_cast<unsigned char>(d[i++]);
    switch (c) {
      case 0xFF: return out;
      case 0x80:
        if (fonts) fonts->push_back(static_cast<int>(U16(d, i)));
        out += "{f" + std::to_string(U16(d, i)) + "}";
        i += 2;
        break;
      case 0x81: out += "{line}"; break;
      case 0x82: out += "{par}"; break;
      case 0x83: out += "{tab}"; break;
      case 0x89: out += "{/}"; break;
      case 0x8B: out += "{~}"; break;
      case 0x8C: out += "{_}"; break;
      case 0xC8:
      case 0xCC: {
        std::uint32_t len = U16(d, i);
        out += "{macro " + std::string(d.c_str() + i + 2) + "}";
        i += 2 + len;
        break;
      }
      case 0x86:
      case 0x87:
      case 0x88: {
        // type 3: a cslong size, then 0 and the picture's number.
        std::size_t size_bytes = (d[i + 1] & 1) ? 4 : 2;
        std::size_t at = i + 1 + size_bytes;
        out += std::string(c == 0x86 ? "{bmc " : c == 0x87 ? "{bml " : "{bmr ") + std::to_string(U16(d, at + 2)) + "}";
        i = at + 4;
        break;
      }
      case 0xE2:
      case 0xE3:
        std::snprintf(buffer, sizeof buffer, "%08X", U32(d, i));
        out += std::string(c == 0xE3 ? "{jump " : "{popup ") + buffer + "}";
        i += 4;
        break;
      default:
        return out + "{?" + std::to_string(c) + "}";
    }
  }
  return out;
}

}  // namespace probe
