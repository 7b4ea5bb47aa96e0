#include "help_compiler/dump.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <sstream>

#include "help_compiler/help_file_check.h"
#include "platform/os/files.h"

namespace {

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", value);
  return text;
}

// Text of the file as it stands, its control bytes as \xHH: a help file
// from elsewhere must not reach the terminal with escape sequences in it.
std::string Visible(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A string as a C literal would show it, so that control bytes stay visible.
std::string Quoted(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02X", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

const char* SystemRecordName(std::uint16_t type) {
  switch (type) {
    case 1: return "TITLE";
    case 2: return "COPYRIGHT";
    case 3: return "CONTENTS";
    case 4: return "CONFIG";
    case 5: return "ICON";
    case 6: return "WINDOW";
    case 8: return "CITATION";
    case 9: return "LCID";
    case 10: return "CNT";
    case 11: return "CHARSET";
    case 12: return "DEFFONT";
    case 14: return "INDEX_SEPARATORS";
    default: return "RECORD";
  }
}

// What the [WINDOWS] line said, from the fields its flags mark as given.
std::string WindowText(const StoredWindow& window) {
  std::string text = "window " + Quoted(window.name) + " (" + window.type + "):";
  if (window.flags & 0x04) text += " caption " + Quoted(window.caption);
  const char* names[] = {"x", "y", "width", "height"};
  const std::int16_t values[] = {window.x, window.y, window.width, window.height};
  for (int i = 0; i < 4; ++i)
    if (window.flags & (0x08 << i)) text += std::string(" ") + names[i] + " " + std::to_string(values[i]);
  if (window.flags & 0x80) text += " maximize " + std::to_string(window.maximize);
  char colour[40];
  auto rgb = [&](std::uint32_t c) {  // COLORREF 0x00BBGGRR as (r, g, b)
    std::snprintf(colour, sizeof colour, "(%u, %u, %u)", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return std::string(colour);
  };
  if (window.flags & 0x100) text += " colour " + rgb(window.rgb);
  if (window.flags & 0x200) text += " non-scrolling colour " + rgb(window.rgb_nonscroll);
  return text;
}

void DumpSystem(const HelpFile& help, std::ostream& out) {
  const SystemHeader& system = help.system;
  out << "|SYSTEM: version " << system.major << "." << system.minor << ", flags " << system.flags
      << (system.flags == 0 ? " (no compression)" : " (LZ77)") << ", GenDate " << system.gen_date << "\n";
  for (const SystemRecord& record : system.records) {
    out << "  " << SystemRecordName(record.type) << " (" << record.type << ", " << record.data.size() << " bytes)";
    switch (record.type) {
      case 1: case 2: case 4: case 8:
        out << " " << Quoted(record.data.substr(0, record.data.find('\0')));
        break;
      case 3:
        if (record.data.size() == 4) out << " " << Hex(KeyNumber(record.data));
        break;
      case 6:
        if (record.data.size() >= 21) {
          std::string type = record.data.substr(2, 10), name = record.data.substr(12, 9);
          out << " " << Quoted(type.substr(0, type.find('\0'))) << " " << Quoted(name.substr(0, name.find('\0')));
        }
        break;
      default:
        break;
    }
    out << "\n";
  }
  for (const StoredWindow& window : help.windows) out << "  " << WindowText(window) << "\n";
}

void DumpFonts(const HelpFile& help, std::ostream& out) {
  out << "|FONT: " << help.face_names.size() << " faces, " << help.fonts.size() << " descriptors\n";
  for (std::size_t i = 0; i < help.face_names.size(); ++i)
    out << "  face " << i << " " << Quoted(help.face_names[i]) << "\n";
  for (std::size_t i = 0; i < help.fonts.size(); ++i) {
    const StoredFont& font = help.fonts[i];
    out << "  font " << i << ": face " << font.face << ", " << font.half_points / 2
        << (font.half_points % 2 ? ".5" : "") << " pt";
    static const char* const kAttributes[] = {"bold", "italic", "underline", "strike", "double-underline",
                                              "small-caps"};
    for (int bit = 0; bit < 6; ++bit)
      if (font.attributes & (1 << bit)) out << ", " << kAttributes[bit];
    char colour[32];
    std::snprintf(colour, sizeof colour, ", family %u, colour %06X", font.family, font.foreground);
    out << colour << "\n";
  }
}

void DumpTopics(const HelpFile& help, std::ostream& out) {
  std::multimap<std::size_t, std::string> notes;  // topic index -> lines about it
  auto topic_index = [&](std::uint32_t offset) -> std::ptrdiff_t {
    const StoredTopic* topic = help.TopicAt(offset);
    return topic ? topic - help.topics.data() : -1;
  };
  for (const auto& [hash, offset] : help.ContextOffsets()) {
    std::ptrdiff_t i = topic_index(offset);
    if (i >= 0) notes.emplace(i, "context " + Hex(static_cast<std::uint32_t>(hash)));
  }
  for (const StoredMapNumber& entry : help.map) {
    std::ptrdiff_t i = topic_index(entry.offset);
    if (i >= 0) notes.emplace(i, "map " + std::to_string(entry.number));
  }
  for (const StoredKeyword& keyword : help.keywords)
    for (std::uint32_t offset : keyword.offsets) {
      std::ptrdiff_t i = topic_index(offset);
      if (i >= 0) notes.emplace(i, "keyword " + Quoted(keyword.text));
    }
  out << "|TOPIC: " << help.blocks.size() << " blocks, " << help.links.size() << " links, " << help.topics.size()
      << " topics\n";
  for (std::size_t i = 0; i < help.topics.size(); ++i) {
    const StoredTopic& topic = help.topics[i];
    out << "topic " << topic.number << " at " << Hex(topic.offset) << " (TOPICPOS " << Hex(topic.position)
        << "): " << Quoted(topic.title) << "\n";
    if (topic.browse_back != -1 || topic.browse_forward != -1)
      out << "  browse back " << (topic.browse_back == -1 ? "-" : Hex(topic.browse_back)) << ", forward "
          << (topic.browse_forward == -1 ? "-" : Hex(topic.browse_forward)) << "\n";
    for (const std::string& macro : topic.macros) out << "  macro " << Quoted(macro) << "\n";
    if (topic.non_scroll != -1) {
      std::size_t paragraphs = 0;
      for (const StoredTextRecord& record : topic.records)
        if (record.position >= topic.non_scroll && (topic.scroll == -1 || record.position < topic.scroll)) ++paragraphs;
      out << "  non-scrolling region: " << paragraphs << " paragraph" << (paragraphs == 1 ? "" : "s") << " from "
          << Hex(topic.non_scroll) << ", scrolling from " << (topic.scroll == -1 ? "-" : Hex(topic.scroll)) << "\n";
    }
    auto [from, to] = notes.equal_range(i);
    for (auto it = from; it != to; ++it) out << "  " << it->second << "\n";
    std::istringstream text(TopicText(topic));
    for (std::string line; std::getline(text, line);) out << "  | " << line << "\n";
  }
}

void DumpTrees(const HelpFile& help, std::ostream& out) {
  if (help.context) {
    out << "|CONTEXT: " << help.context->entries.size() << " hashes, " << help.context->levels << " levels\n";
    for (const BTreeEntry& entry : help.context->entries)
      out << "  " << Hex(KeyNumber(entry.key)) << " -> " << Hex(KeyNumber(entry.data)) << "\n";
  }
  if (help.File("|CTXOMAP")) {
    out << "|CTXOMAP: " << help.map.size() << " numbers\n";
    for (const StoredMapNumber& entry : help.map) out << "  " << entry.number << " -> " << Hex(entry.offset) << "\n";
  }
  if (help.titles) {
    out << "|TTLBTREE: " << help.titles->entries.size() << " titles, " << help.titles->levels << " levels\n";
    for (const BTreeEntry& entry : help.titles->entries)
      out << "  " << Hex(KeyNumber(entry.key)) << " " << Quoted(entry.data) << "\n";
  }
  if (help.keyword_tree) {
    out << "|KWBTREE: " << help.keywords.size() << " keywords, " << help.keyword_tree->levels << " levels\n";
    for (const StoredKeyword& keyword : help.keywords) {
      out << "  " << Quoted(keyword.text);
      for (std::uint32_t offset : keyword.offsets) out << " " << Hex(offset);
      out << "\n";
    }
    out << "|KWMAP: " << help.keyword_map.size() << " leaf pages\n";
  }
  for (const auto& [letter, keywords] : help.letter_keywords) {
    out << "|" << letter << "WBTREE: " << keywords.size() << " keywords (MULTIKEY " << letter << ")\n";
    for (const StoredKeyword& keyword : keywords) {
      out << "  " << Quoted(keyword.text);
      for (std::uint32_t offset : keyword.offsets) out << " " << Hex(offset);
      out << "\n";
    }
  }
  static const char* const kPackings[] = {"raw", "RLE", "LZ77", "LZ77 then RLE"};
  for (const StoredPicture& picture : help.pictures) {
    out << Visible(picture.name) << ": " << picture.count << " picture" << (picture.count == 1 ? "" : "s");
    if (picture.type == 5 || picture.type == 6) {
      out << ", " << (picture.type == 6 ? "DIB" : "DDB") << " " << picture.width << " x " << picture.height
          << ", " << picture.bit_count << " bits a pixel, " << picture.colours << " colours, "
          << (picture.packing < 4 ? kPackings[picture.packing] : "packing " + std::to_string(picture.packing));
    }
    out << "\n";
  }
  for (const InternalFile& file : help.files)
    if (!file.name.starts_with("|")) out << "baggage " << Quoted(file.name) << ": " << file.content.size() << " bytes\n";
}

}  // namespace

std::string TopicText(const StoredTopic& topic) {
  std::string text;
  for (const StoredTextRecord& record : topic.records) {
    if (record.record_type == 0x23) {
      text += "[row";
      for (const StoredTableColumn& column : record.columns)
        text.append(" ").append(std::to_string(column.gap)).append("+").append(std::to_string(column.width));
      text += "]\n";
    }
    for (const TextPiece& piece : record.pieces) {
      using Kind = TextPiece::Kind;
      std::string hidden = piece.visible ? "" : " hidden";
      switch (piece.kind) {
        case Kind::Text: text += Visible(piece.text); break;
        case Kind::Font: text += "[f" + std::to_string(piece.value) + "]"; break;
        case Kind::LineBreak: text += "[br]"; break;
        case Kind::ParagraphEnd: text += "\n"; break;
        case Kind::Tab: text += "[tab]"; break;
        case Kind::NonBreakingSpace: text += "[~]"; break;
        case Kind::NonBreakingHyphen: text += "[-]"; break;
        case Kind::HotspotEnd: text += "[/]"; break;
        case Kind::Picture:
          text.append("[").append(Visible(piece.text)).append(" ").append(std::to_string(piece.value)).append("]");
          break;
        case Kind::Macro: text += "[macro" + hidden + " " + Quoted(piece.text) + "]"; break;
        case Kind::Jump: text += "[jump" + hidden + " " + Hex(static_cast<std::uint32_t>(piece.value)) + "]"; break;
        case Kind::Popup: text += "[popup" + hidden + " " + Hex(static_cast<std::uint32_t>(piece.value)) + "]"; break;
        case Kind::ExternalJump:
          text += std::string(piece.popup ? "[popup" : "[jump") + hidden + " " +
                  Hex(static_cast<std::uint32_t>(piece.value));
          if (!piece.window.empty()) text.append(">").append(Quoted(Visible(piece.window)));
          else if (piece.window_number >= 0) text.append(">").append(std::to_string(piece.window_number));
          if (!piece.file.empty()) text.append("@").append(Quoted(Visible(piece.file)));
          text += "]";
          break;
        case Kind::End: break;
        case Kind::Cell: text += "[cell " + std::to_string(piece.value) + "]"; break;
      }
    }
  }
  return text;
}

void DumpHelpFile(const HelpFile& help, std::ostream& out) {
  out << "help file: " << help.actual_size << " bytes, EntireFileSize " << help.entire_file_size
      << ", directory at " << Hex(help.directory_start) << " (" << help.directory.levels << " levels)\n";
  out << "internal files: " << help.files.size() << "\n";
  for (const InternalFile& file : help.files)
    out << "  " << Quoted(file.name) << " at " << Hex(file.offset) << ", " << file.used_space << " bytes used, "
        << file.reserved_space << " reserved\n";
  DumpSystem(help, out);
  if (help.File("|Phrases")) {
    out << "|Phrases: " << help.phrases.size() << " phrases\n";
    for (std::size_t i = 0; i < help.phrases.size(); ++i) out << "  " << i << " " << Quoted(help.phrases[i]) << "\n";
  }
  DumpFonts(help, out);
  DumpTopics(help, out);
  DumpTrees(help, out);
}

int RunDump(const std::string& name, std::ostream& out, std::ostream& err) {
  // Found without regard to case, as every other command finds its files.
  const std::string path = ResolveName(name);
  // Only a regular file: a named pipe or a device would block the read or
  // never end it, and a folder opens but reads as nothing.
  struct stat facts {};
  if (::stat(path.c_str(), &facts) == 0 && !S_ISREG(facts.st_mode)) {
    err << "quillmark: " << path << ": " << (S_ISDIR(facts.st_mode) ? "a folder" : "not a regular file")
        << ", not a help file\n";
    return 1;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    err << "quillmark: " << path << ": cannot open the file\n";
    return 1;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  HelpFileRead read = ReadHelpFile(bytes.str());
  if (!read.file) {
    err << "quillmark: " << path << ": not a readable help file: " << Visible(read.error) << "\n";
    return 1;
  }
  DumpHelpFile(*read.file, out);
  std::vector<std::string> problems = CheckHelpFile(*read.file);
  // Jumps to topics the file lacks are the author's matter: the compiler
  // warned of them, and the viewer says the topic does not exist.
  std::vector<std::string> unresolved = UnresolvedJumps(*read.file);
  if (!unresolved.empty()) {
    out << "unresolved jumps: " << unresolved.size() << "\n";
    for (const std::string& jump : unresolved) out << "  " << Visible(jump) << "\n";
  }
  if (problems.empty()) {
    out << "checks: no problem found\n";
    return 0;
  }
  out << "checks: " << problems.size() << " problem" << (problems.size() == 1 ? "" : "s") << "\n";
  for (const std::string& problem : problems) {
    out << "  " << Visible(problem) << "\n";
    err << "quillmark: " << path << ": " << Visible(problem) << "\n";
  }
  return 1;
}
