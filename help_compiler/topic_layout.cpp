#include "help_compiler/topic_layout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <deque>
#include <future>
#include <memory>
#include <unordered_map>

#include "help_compiler/byte_writer.h"
#include "help_compiler/context_hash.h"
#include "help_compiler/lz77.h"
#include "help_compiler/phrase_table.h"
#include "help_compiler/topic_messages.h"
#include "platform/os/heap.h"
#include "platform/os/work_queue.h"

namespace {

constexpr std::uint8_t kTopicHeaderRecord = 0x02;
constexpr std::uint8_t kTextRecord = 0x20;
constexpr std::uint8_t kTableRecord = 0x23;
constexpr std::size_t kLinkHeader = 21;
constexpr std::uint32_t kNone = 0xFFFFFFFF;
// Threads that cut LZ77 blocks, at most.
constexpr std::size_t kMostThreads = 8;

// Offsets of the fields patched once every record has its place.
constexpr std::size_t kPrevBlockField = 8;
constexpr std::size_t kNextBlockField = 12;
constexpr std::size_t kHeaderBlockSize = kLinkHeader + 0;
constexpr std::size_t kHeaderBrowseBack = kLinkHeader + 4;
constexpr std::size_t kHeaderBrowseFor = kLinkHeader + 8;
constexpr std::size_t kHeaderNonScroll = kLinkHeader + 16;
constexpr std::size_t kHeaderScroll = kLinkHeader + 20;
constexpr std::size_t kHeaderNextTopic = kLinkHeader + 24;

// A record's bytes stand in the stream of block bodies, from `at`.
// (16 bytes: a large file has hundreds of thousands. Its place fits 32
// bits as a TOPICPOS does, which counts a block as 16 KB in 32 bits.)
struct Record {
  std::uint32_t at = 0;
  std::uint32_t size = 0;
  int topic = -1;  // the topic it belongs to; -1 for the closing header
  std::uint32_t characters : 30 = 0;  // TopicLength of a text record (a cushort)
  std::uint32_t header : 1 = 0;
  std::uint32_t non_scrolling : 1 = 0;  // a paragraph of the topic's non-scrolling region
};
static_assert(sizeof(Record) == 16);

// Appends a TOPICLINK to `stream` and returns its record. LinkData2 is
// stored phrase-coded when `phrases` makes it shorter; DataLen2 keeps its
// decoded length, which tells a reader that it is coded.
Record AppendLink(std::string& stream, std::uint8_t type, const std::string& data1, const std::string& data2,
                  const PhraseEncoder* phrases) {
  std::string coded = phrases ? phrases->Encode(data2) : std::string();
  const std::string& stored = phrases ? coded : data2;
  Record record;
  record.at = static_cast<std::uint32_t>(stream.size());
  record.size = static_cast<std::uint32_t>(kLinkHeader + data1.size() + stored.size());
  AppendU32(stream, record.size);
  AppendU32(stream, static_cast<std::uint32_t>(data2.size()));
  AppendU32(stream, kNone);  // PrevBlock, patched
  AppendU32(stream, kNone);  // NextBlock, patched
  AppendU32(stream, static_cast<std::uint32_t>(kLinkHeader + data1.size()));
  AppendU8(stream, type);
  stream += data1;
  stream += stored;
  return record;
}

Record TopicHeader(std::string& stream, const Topic* topic, int index, std::uint32_t topic_number,
                   const PhraseEncoder* phrases) {
  std::string data1;
  AppendU32(data1, 0);      // BlockSize, patched
  AppendU32(data1, kNone);  // BrowseBck, patched
  AppendU32(data1, kNone);  // BrowseFor, patched
  AppendU32(data1, topic_number);
  AppendU32(data1, kNone);  // NonScroll: no non-scrolling region
  AppendU32(data1, kNone);  // Scroll, patched
  AppendU32(data1, kNone);  // NextTopic, patched
  std::string data2;
  if (topic) {
    AppendStringZ(data2, topic->title ? topic->title->text : "");
    for (const SourceText& macro : topic->entry_macros) AppendStringZ(data2, macro.text);
  }
  Record record = AppendLink(stream, kTopicHeaderRecord, data1, data2, phrases);
  record.header = true;
  record.topic = index;
  return record;
}

// A font descriptor's fields mixed into one number.
std::uint64_t FontHash(const FontDescriptor& d) {
  const CharacterFormat& f = d.format;
  std::uint64_t h = static_cast<std::uint32_t>(f.face);
  for (std::uint64_t part : {std::uint64_t(static_cast<std::uint32_t>(f.half_points)),
                             std::uint64_t(f.bold | f.italic << 1 | f.underline << 2 | f.double_underline << 3 |
                                           f.strike << 4 | f.small_caps << 5),
                             f.colour ? std::uint64_t{*f.colour} + 1 : 0, std::uint64_t(static_cast<std::uint32_t>(d.family))})
    h = (h ^ part) * 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 29);
}

struct FontDescriptorHash {
  std::size_t operator()(const FontDescriptor& d) const { return static_cast<std::size_t>(FontHash(d)); }
};

// The font descriptors of the whole stream so far, as a run starts: the run
// numbers them as the stream does, so that only the fonts new in it are
// numbered again when it is joined.
struct KnownFonts {
  std::vector<FontDescriptor> list;
  std::unordered_map<FontDescriptor, int, FontDescriptorHash> index;
};

// The font descriptors in the order the text first selects them, found by
// their formatting.
class FontTable {
 public:
  // `fonts` starts with those of `known` (when given), in their order.
  explicit FontTable(std::vector<FontDescriptor>& fonts, const KnownFonts* known = nullptr)
      : fonts_(fonts), known_(known) {
    if (known_) fonts_ = known_->list;
  }
  int Index(const FontDescriptor& descriptor) {
    // Most runs of text have the formatting of the run before, or of one
    // met lately: those are found without a look-up in the maps.
    if (last_ >= 0 && descriptor == fonts_[last_]) return last_;
    int& cached = recent_[RecentSlot(descriptor)];
    if (cached >= 0 && descriptor == fonts_[cached]) return last_ = cached;
    last_ = Look(descriptor);
    cached = last_;
    return last_;
  }
  // The fonts from here on are new: not among the known ones.
  std::size_t FirstNew() const { return known_ ? known_->list.size() : 0; }

 private:
  int Look(const FontDescriptor& descriptor) {
    if (known_) {
      auto it = known_->index.find(descriptor);
      if (it != known_->index.end()) return it->second;
    }
    auto [it, added] = index_.try_emplace(descriptor, static_cast<int>(fonts_.size()));
    if (added) fonts_.push_back(descriptor);
    return it->second;
  }

  static std::size_t RecentSlot(const FontDescriptor& d) {
    return static_cast<std::size_t>(FontHash(d) >> (64 - kRecentBits));
  }

  static constexpr unsigned kRecentBits = 5;
  std::vector<FontDescriptor>& fonts_;
  const KnownFonts* known_;
  std::unordered_map<FontDescriptor, int, FontDescriptorHash> index_;
  int last_ = -1;
  std::array<int, std::size_t{1} << kRecentBits> recent_ = MakeRecent();

  static std::array<int, std::size_t{1} << kRecentBits> MakeRecent() {
    std::array<int, std::size_t{1} << kRecentBits> recent;
    recent.fill(-1);
    return recent;
  }
};

// Builds one paragraph's text record: strings in LinkData2 alternate with
// the formatting commands of LinkData1, each command preceded by the text
// printed before it (possibly empty).
//
// Font numbers are those of `fonts`; where each of a new font stands in the
// stream is added to `font_uses`, so that they can be numbered again.
class TextRecordBuilder {
 public:
  TextRecordBuilder(FontTable& fonts, const std::vector<FontFace>& faces, const PhraseEncoder* phrases,
                    const std::vector<std::string>* windows, const PictureStore* pictures,
                    std::vector<std::size_t>& font_uses)
      : fonts_(fonts), faces_(faces), phrases_(phrases), windows_(windows), pictures_(pictures),
        font_uses_(font_uses) {}

  Record Build(std::string& stream, const Paragraph& paragraph) {
    Reset();
    Content(paragraph);
    Command("\x82");
    Command("\xFF");

    rest_ = ParagraphHead(paragraph);
    std::size_t head = rest_.size();
    rest_ += commands_;
    return Finish(stream, kTextRecord, "", rest_, head);
  }

  // A table row: the columns, then each cell's paragraphs after the column's
  // number and the first paragraph's info; 0x82 ends a paragraph, 0xFF the
  // cell, column -1 the row. A cell's paragraphs share its first one's info.
  Record BuildRow(std::string& stream, const TableRow& row) {
    Reset();
    std::string columns;
    AppendU8(columns, static_cast<std::uint32_t>(row.right_edges.size()));
    AppendU8(columns, kFixedWidthTable);
    int gap = std::max(0, row.gap);
    int left = row.left;
    for (std::size_t c = 0; c < row.right_edges.size(); ++c) {
      // The width of a column's text, then the gap before it (for the
      // first column: its left margin), in the paragraphs' unit, twips / 10.
      // Older descriptions give the two the other way round; this order is
      // the one viewers read (Wine's places the cells right with it).
      int before = c == 0 ? row.left + gap : 2 * gap;
      int width = row.right_edges[c] - left - 2 * gap;
      AppendU16(columns, static_cast<std::uint32_t>(static_cast<std::int16_t>(Tenths(std::max(width, 0)))));
      AppendU16(columns, static_cast<std::uint32_t>(static_cast<std::int16_t>(Tenths(before))));
      left = row.right_edges[c];
    }
    for (std::size_t c = 0; c < row.right_edges.size(); ++c) {
      static const std::vector<Paragraph> kEmptyCell(1);
      const std::vector<Paragraph>& cell =
          c < row.cells.size() && !row.cells[c].empty() ? row.cells[c] : kEmptyCell;
      std::string head;
      AppendU16(head, static_cast<std::uint32_t>(c));
      AppendU16(head, 0);
      AppendU8(head, 0);
      commands_ += head + ParagraphHead(cell.front());
      current_font_ = -1;  // each cell says its font
      for (const Paragraph& paragraph : cell) {
        Content(paragraph);
        Command("\x82");
      }
      Command("\xFF");
    }
    AppendU16(commands_, 0xFFFF);
    return Finish(stream, kTableRecord, columns, commands_, 0);
  }

 private:
  static constexpr std::uint32_t kFixedWidthTable = 1;

  static int Tenths(int twips) { return (twips + 5) / 10; }

  // One builder makes the records of a run one after the other: its
  // buffers keep their room from record to record.
  void Reset() {
    uses_.clear();
    current_font_ = -1;
    strings_.clear();
    commands_.clear();
  }

  // The paragraph info: an unknown byte, the bias, the id, then the bits
  // and their values.
  static std::string ParagraphHead(const Paragraph& paragraph) {
    std::string head;
    AppendU8(head, 0x00);
    AppendU8(head, 0x80);
    AppendU16(head, 0);
    return head + ParagraphInfo(paragraph);
  }

  // LinkData1: TopicSize, TopicLength, then `head` (a table's columns) and
  // the formatting, whose commands_ start at `commands_at` of `rest`;
  // LinkData2 the strings.
  Record Finish(std::string& stream, std::uint8_t type, const std::string& head, const std::string& rest,
                std::size_t commands_at) {
    std::string& data1 = data1_;
    data1.clear();
    AppendCSLong(data1, static_cast<std::int32_t>(head.size() + rest.size()));
    AppendCUShort(data1, static_cast<std::uint32_t>(strings_.size()));
    std::size_t commands = stream.size() + kLinkHeader + data1.size() + head.size() + commands_at;
    for (std::size_t use : uses_) font_uses_.push_back(commands + use);
    data1 += head;
    data1 += rest;
    Record record = AppendLink(stream, type, data1, strings_, phrases_);
    record.characters = static_cast<std::uint32_t>(strings_.size());
    return record;
  }

  void Content(const Paragraph& paragraph) {
    const CharacterFormat* first = &paragraph.mark_format;
    for (const Inline& piece : paragraph.content)
      if (piece.kind == InlineKind::Text) { first = &piece.format; break; }
    SelectFont(*first, false);

    bool in_hotspot = false;
    bool hotspot_has_text = false;
    for (std::size_t i = 0; i < paragraph.content.size(); ++i) {
      const Inline& piece = paragraph.content[i];
      switch (piece.kind) {
        case InlineKind::Text:
          SelectFont(piece.format, in_hotspot);
          strings_ += piece.text;
          break;
        case InlineKind::LineBreak: Command("\x81"); break;
        case InlineKind::Tab: Command("\x83"); break;
        case InlineKind::NonBreakingSpace:
          SelectFont(piece.format, in_hotspot);
          Command("\x8B");
          break;
        case InlineKind::NonBreakingHyphen:
          SelectFont(piece.format, in_hotspot);
          Command("\x8C");
          break;
        case InlineKind::Picture:
          if (int number = pictures_ ? pictures_->Number(piece.text) : -1; number >= 0) {
            PictureCommand(piece.placement, number);
          } else if (in_hotspot && !hotspot_has_text) {
            // A picture left out (and reported when it was looked for): a
            // hotspot made only of pictures shows the file name instead, so
            // that it can still be used.
            SelectFont(piece.format, true);
            strings_ += piece.text;
          }
          break;
        case InlineKind::HotspotBegin:
          in_hotspot = true;
          hotspot_has_text = HotspotHasText(paragraph.content, i);
          HotspotCommand(piece);
          break;
        case InlineKind::HotspotEnd:
          in_hotspot = false;
          Command("\x89");
          break;
      }
    }
  }

  static bool HotspotHasText(const std::vector<Inline>& content, std::size_t begin) {
    for (std::size_t i = begin + 1; i < content.size(); ++i) {
      if (content[i].kind == InlineKind::HotspotEnd) return false;
      if (content[i].kind == InlineKind::Text && !content[i].text.empty()) return true;
    }
    return false;
  }

  // Spacing and indents in the format's unit (twips / 10, rounded), each
  // present only when its bit is set.
  static std::int32_t Unit(int twips) {
    return static_cast<std::int32_t>(twips >= 0 ? (twips + 5) / 10 : -((-twips + 5) / 10));
  }

  static std::string ParagraphInfo(const Paragraph& paragraph) {
    std::uint16_t bits = 0;
    std::string values;
    const std::pair<int, std::uint16_t> spacing[] = {
        {paragraph.space_before, 0x0002}, {paragraph.space_after, 0x0004}, {paragraph.line_spacing, 0x0008},
        {paragraph.left_indent, 0x0010},  {paragraph.right_indent, 0x0020}, {paragraph.first_indent, 0x0040}};
    for (const auto& [twips, bit] : spacing) {
      if (Unit(twips) == 0) continue;
      bits |= bit;
      AppendCShort(values, Unit(twips));
    }
    if (!paragraph.tabs.empty()) {
      bits |= 0x0200;
      AppendCShort(values, static_cast<std::int32_t>(paragraph.tabs.size()));
      for (const TabStop& tab : paragraph.tabs) {
        std::uint32_t position = static_cast<std::uint32_t>(std::clamp(Unit(tab.position), 0, 0x3FFF));
        if (tab.kind == TabKind::Left) {
          AppendCUShort(values, position);
        } else {
          AppendCUShort(values, position | 0x4000);
          AppendCUShort(values, tab.kind == TabKind::Right ? 1 : 2);
        }
      }
    }
    if (paragraph.alignment == Alignment::Right) bits |= 0x0400;
    if (paragraph.alignment == Alignment::Center) bits |= 0x0800;
    std::string info;
    AppendU16(info, bits);
    return info + values;
  }

  void Command(std::string_view bytes) {
    strings_.push_back('\0');  // ends the text printed before the command
    commands_ += bytes;
  }

  // A picture by its number: as a character, at the left or the right margin.
  void PictureCommand(PicturePlacement placement, int number) {
    std::string command;
    AppendU8(command, placement == PicturePlacement::Character ? 0x86 : placement == PicturePlacement::Left ? 0x87 : 0x88);
    AppendU8(command, 0x03);  // a picture of the file, by number
    AppendCSLong(command, 4);
    AppendU16(command, 0);
    AppendU16(command, static_cast<std::uint32_t>(number));
    Command(command);
  }

  void HotspotCommand(const Inline& piece) {
    std::string command;
    if (piece.hotspot == HotspotKind::Macro) {
      AppendU8(command, 0xC8);
      AppendU16(command, static_cast<std::uint32_t>(piece.text.size() + 1));
      AppendStringZ(command, piece.text);
    } else if (piece.window().empty() && piece.file().empty()) {
      std::uint8_t code = piece.hotspot == HotspotKind::Jump ? 0xE3 : 0xE2;
      AppendU8(command, piece.hidden ? code + 4 : code);
      AppendI32(command, ContextHash(piece.text));
    } else {
      command = WindowOrFileHotspot(piece);
    }
    Command(command);
  }

  // 0xEA/0xEB (0xEE/0xEF hidden): {kind, hash, then: 1 the window's
  // number among the WINDOW records; 4 the file; 6 the window's name and
  // the file}.
  std::string WindowOrFileHotspot(const Inline& piece) const {
    std::string target;
    std::int32_t window = -1;
    for (std::size_t i = 0; windows_ && i < windows_->size(); ++i)
      if (EqualAscii((*windows_)[i], piece.window())) window = static_cast<std::int32_t>(i);
    std::uint8_t kind = piece.file().empty() ? (window >= 0 ? 1 : 0) : (piece.window().empty() ? 4 : 6);
    AppendU8(target, kind);
    AppendI32(target, ContextHash(piece.text));
    if (kind == 1) AppendU8(target, static_cast<std::uint32_t>(window));
    if (kind == 6) AppendStringZ(target, piece.window());
    if (kind == 4 || kind == 6) AppendStringZ(target, piece.file());
    std::uint8_t code = piece.hotspot == HotspotKind::Jump ? 0xEB : 0xEA;
    std::string command;
    AppendU8(command, piece.hidden ? code + 4 : code);
    AppendU16(command, static_cast<std::uint32_t>(target.size()));
    return command + target;
  }

  static bool EqualAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
        return false;
    return true;
  }

  void SelectFont(CharacterFormat format, bool in_hotspot) {
    if (in_hotspot) {
      // The viewer draws hotspots its own way; their underlines only said
      // what kind of hotspot they were.
      format.underline = format.double_underline = format.strike = false;
    }
    FontDescriptor descriptor{format, 0};
    if (format.face >= 0 && static_cast<std::size_t>(format.face) < faces_.size())
      descriptor.family = faces_[format.face].family;
    int index = fonts_.Index(descriptor);
    if (index == current_font_) return;
    current_font_ = index;
    std::string command;
    AppendU8(command, 0x80);
    AppendU16(command, static_cast<std::uint32_t>(index));
    // A known font has its number in the whole stream already.
    if (static_cast<std::size_t>(index) >= fonts_.FirstNew()) uses_.push_back(commands_.size() + 1);
    Command(command);
  }

  FontTable& fonts_;
  const std::vector<FontFace>& faces_;
  const PhraseEncoder* phrases_;
  const std::vector<std::string>* windows_;
  const PictureStore* pictures_;
  std::vector<std::size_t>& font_uses_;
  std::vector<std::size_t> uses_;  // where font numbers stand in commands_
  int current_font_ = -1;
  std::string strings_;
  std::string commands_;
  std::string rest_;   // a text record's paragraph info and commands
  std::string data1_;  // LinkData1
};

// A text record counts its characters in a cushort (at most 32767): a longer
// paragraph becomes several, cut between pieces outside hotspots, or inside
// a long run of text.
constexpr std::size_t kMaxRecordText = 30000;

bool FitsOneRecord(const Paragraph& paragraph) {
  std::size_t total = 0;
  // Each piece adds at most two commands, each a NUL in LinkData2.
  for (const Inline& piece : paragraph.content) total += piece.text.size() + 2;
  return total <= kMaxRecordText;
}

std::vector<Paragraph> SplitLongParagraph(const Paragraph& paragraph) {
  std::vector<Paragraph> parts;
  Paragraph part = paragraph;
  part.content.clear();
  std::size_t size = 0;
  bool in_hotspot = false;
  for (const Inline& piece : paragraph.content) {
    Inline rest = piece;
    if (!in_hotspot) {
      while (rest.kind == InlineKind::Text && size + rest.text.size() > kMaxRecordText) {
        Inline head = rest;
        head.text = rest.text.substr(0, kMaxRecordText - size);
        rest.text.erase(0, head.text.size());
        if (!head.text.empty()) part.content.push_back(head);
        parts.push_back(part);
        part.content.clear();
        size = 0;
      }
      if (size > 0 && size + rest.text.size() + 2 > kMaxRecordText) {
        parts.push_back(part);
        part.content.clear();
        size = 0;
      }
    }
    if (piece.kind == InlineKind::HotspotBegin) in_hotspot = true;
    if (piece.kind == InlineKind::HotspotEnd) in_hotspot = false;
    size += rest.text.size() + 2;
    part.content.push_back(std::move(rest));
  }
  parts.push_back(std::move(part));
  return parts;
}

// A block's share of the stream of bodies, and what it stores.
struct BlockSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string code;  // the LZ77 code of the span (LZ77 blocks only)
};

// Where the records landed: the block each starts in, found once for all
// of them (both are in stream order), and their TOPICPOS.
class Positions {
 public:
  Positions(const std::vector<BlockSpan>& blocks, const std::vector<Record>& records)
      : blocks_(blocks), records_(records), block_of_record_(records.size()) {
    std::size_t b = 0;
    for (std::size_t r = 0; r < records.size(); ++r) {
      while (b + 1 < blocks.size() && blocks[b + 1].start <= records[r].at) ++b;
      block_of_record_[r] = static_cast<std::uint32_t>(b);
    }
  }
  std::size_t BlockOfRecord(std::size_t r) const { return block_of_record_[r]; }
  std::uint32_t RecordPos(std::size_t r) const {
    std::size_t b = block_of_record_[r];
    return static_cast<std::uint32_t>(b * 0x4000 + (records_[r].at - blocks_[b].start) + kTopicBlockHeader);
  }

 private:
  const std::vector<BlockSpan>& blocks_;
  const std::vector<Record>& records_;
  std::vector<std::uint32_t> block_of_record_;
};

// The bytes of each record whose values depend on where records land: the
// links, and the topic header's size, browse neighbours and regions. LZ77
// keeps them literals, so that setting them changes no block's length.
void AddPatchedRanges(const Record& record, std::size_t start, std::size_t end,
                      std::vector<ByteRange>& ranges) {
  auto add = [&](std::size_t from, std::size_t to) {
    from = std::max(from + record.at, start);
    to = std::min(to + record.at, end);
    if (from < to) ranges.push_back({from - start, to - start});
  };
  add(kPrevBlockField, kNextBlockField + 4);
  if (record.header) {
    add(kHeaderBlockSize, kHeaderBrowseFor + 4);
    add(kLinkHeader + 16, kHeaderNextTopic + 4);  // NonScroll, Scroll, NextTopic
  }
}

constexpr std::uint32_t kMaxBlockCharacters = 0x8000;

// Cuts the stream [from, to) into blocks, each as much as fits: 4084 bytes
// stored as they are, or an LZ77 code of at most 4084 bytes that decodes to
// at most 16384. A topic header is followed in its own block by the start of
// the next record, so that the topic's TOPICPOS and TOPICOFFSET name the same
// block: a block that would end after a header ends before it (and before
// the headers of empty topics just before it). `records` are those that
// start in [from, to), the first at `from`.
bool StartsRecord(const Record* records, std::size_t count, std::size_t at) {
  const Record* it = std::lower_bound(records, records + count, at,
                                      [](const Record& r, std::size_t a) { return r.at < a; });
  return it != records + count && it->at == at;
}

// Sorted ranges joined where they overlap.
std::vector<ByteRange> MergeRanges(const std::vector<ByteRange>& sorted) {
  std::vector<ByteRange> merged;
  for (const ByteRange& range : sorted) {
    if (!merged.empty() && range.begin <= merged.back().end) merged.back().end = std::max(merged.back().end, range.end);
    else merged.push_back(range);
  }
  return merged;
}

// `bytes` holds the stream from `from` to `to` (read for LZ77 blocks only).
// With `links_final` the records' links in `bytes` are those they will
// keep, and LZ77 may copy them.
std::vector<BlockSpan> CutBlocks(std::string_view bytes, std::size_t from, std::size_t to,
                                 const Record* records, std::size_t count, bool lz77,
                                 bool links_final = false) {
  std::vector<BlockSpan> blocks;
  std::size_t r = 0;  // the first record that starts at or after the block's start
  std::vector<ByteRange> ranges;
  for (std::size_t start = from; start < to;) {
    while (r < count && records[r].at < start) ++r;
    std::size_t first = r > 0 ? r - 1 : 0;
    std::size_t limit = std::min(to, start + (lz77 ? kMaxDecodedBlock : kRawBlockCapacity));
    // A block's characters are counted in the 15 bits of TOPICOFFSET below
    // the block number; phrase-coded text can say more than that in 16 KB.
    std::uint32_t characters = 0;
    for (std::size_t i = r; i < count && records[i].at < limit; ++i) {
      characters += records[i].characters;
      if (characters >= kMaxBlockCharacters && i > r && records[i].at > start) {
        limit = records[i].at;
        break;
      }
    }
    BlockSpan block;
    block.start = start;
    for (;;) {
      block.end = limit;
      if (lz77) {
        ranges.clear();
        if (!links_final)
          for (std::size_t i = first; i < count && records[i].at < limit; ++i)
            AddPatchedRanges(records[i], start, limit, ranges);
        std::string_view input = bytes.substr(start - from, limit - start);
        Lz77Block code = Lz77EncodePrefix(input, ranges, kRawBlockCapacity);
        if (code.consumed == input.size() && limit < to && !StartsRecord(records, count, limit)) {
          // A reader decodes a block's padding too, so a record may go on
          // into the next block only from a code that fills its room. A
          // record that runs through 16 KB of code shorter than that: its
          // last bytes here are stored as literals, until they fill it.
          std::size_t tail = std::min(input.size(), kRawBlockCapacity);
          ranges.push_back({input.size() - tail, input.size()});
          std::sort(ranges.begin(), ranges.end(),
                    [](const ByteRange& a, const ByteRange& b) { return a.begin < b.begin; });
          code = Lz77EncodePrefix(input, MergeRanges(ranges), kRawBlockCapacity);
        }
        block.end = start + code.consumed;
        block.code = std::move(code.bytes);
      }
      // The records that start in the block; a header must not be the last
      // of them unless the block holds its next record's start.
      std::size_t last = r;
      while (last < count && records[last].at < block.end) ++last;
      std::size_t cut = block.end;
      while (last > r && last < count && records[last - 1].header && records[last - 1].at > start) {
        cut = records[last - 1].at;
        --last;
      }
      if (cut == block.end) break;
      limit = cut;  // a shorter block; its code is made again
    }
    start = block.end;
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// LZ77 blocks are cut in pieces of the stream of about this size, each on a
// thread of its own; a piece starts at a topic header that follows a text
// record, so that no header ends a piece's last block. The pieces depend on
// the stream alone: the same bytes with any number of threads.
constexpr std::size_t kPieceSize = 1 << 20;

// TOPICOFFSET of each record: the block of its start times 0x8000, plus the
// characters of the text records that start earlier in that block.
std::vector<std::uint32_t> RecordOffsets(const std::vector<Record>& records, const Positions& positions) {
  std::vector<std::uint32_t> offsets(records.size());
  std::size_t block = static_cast<std::size_t>(-1);
  std::uint32_t characters = 0;
  for (std::size_t r = 0; r < records.size(); ++r) {
    std::size_t b = positions.BlockOfRecord(r);
    if (b != block) {
      block = b;
      characters = 0;
    }
    offsets[r] = static_cast<std::uint32_t>(b * 0x8000 + characters);
    characters += records[r].characters;
  }
  return offsets;
}

// A topic's records [first, end) begin with those of its non-scrolling
// region: the first of them (NonScroll), and the first of the others
// (Scroll); `end` where there is none.
struct TopicRegions {
  std::size_t non_scroll;
  std::size_t scroll;
};

TopicRegions RegionsOf(const std::vector<Record>& records, std::size_t first, std::size_t end) {
  std::size_t scroll = first;
  while (scroll < end && records[scroll].non_scrolling) ++scroll;
  return {scroll > first ? first : end, scroll};
}

// The links between records, and the topic headers' sizes, regions, next
// topic and browse neighbours: `put(at, value, block)` for the four bytes
// at `at` of the stream, of a record that starts in `block`, the records
// taken from the last to the first.
template <typename Put>
void PatchRecords(const std::vector<Record>& records, const BrowseLinks& browse,
                  const std::vector<std::uint32_t>& topic_offsets, const Positions& positions, Put&& put) {
  auto pos = [&](std::size_t r) { return positions.RecordPos(r); };
  std::size_t next_header = records.size();
  std::uint32_t size_to_next_header = 0;
  for (std::size_t r = records.size(); r-- > 0;) {
    const Record& record = records[r];
    // The record's values fall in the block it starts in or the next.
    auto set = [&put, block = positions.BlockOfRecord(r)](std::size_t at, std::uint32_t value) {
      put(at, value, block);
    };
    set(record.at + kPrevBlockField, r == 0 ? kNone : pos(r - 1));
    set(record.at + kNextBlockField, r + 1 == records.size() ? kNone : pos(r + 1));
    size_to_next_header += record.size;
    if (!record.header) continue;
    set(record.at + kHeaderBlockSize, size_to_next_header);
    std::size_t end = next_header;
    next_header = r;
    size_to_next_header = 0;
    if (record.topic < 0) continue;  // the closing header
    TopicRegions regions = RegionsOf(records, r + 1, end);
    set(record.at + kHeaderNonScroll, regions.non_scroll < end ? pos(regions.non_scroll) : kNone);
    set(record.at + kHeaderScroll, regions.scroll < end ? pos(regions.scroll) : kNone);
    set(record.at + kHeaderNextTopic, end < records.size() ? pos(end) : kNone);
    std::size_t t = static_cast<std::size_t>(record.topic);
    if (t < browse.previous.size() && browse.previous[t] >= 0)
      set(record.at + kHeaderBrowseBack, topic_offsets[browse.previous[t]]);
    if (t < browse.next.size() && browse.next[t] >= 0)
      set(record.at + kHeaderBrowseFor, topic_offsets[browse.next[t]]);
  }
}

// Sets patched bytes in the LZ77 codes of the blocks, where they are
// literals, without the stream they were cut from. The values come from
// the last record to the first, each within its record's first 49 bytes,
// so they fall in the block the record starts in or the next: the values
// of blocks two or more after are complete, and are set in batches of
// blocks on `queue`'s threads (each block's code is its own), so that few
// are held at a time.
class CodePatcher {
 public:
  CodePatcher(std::vector<BlockSpan>& blocks, WorkQueue* queue, std::size_t threads)
      : blocks_(blocks), queue_(queue), most_under_way_(2 * threads), pending_(blocks.size()),
        complete_from_(blocks.size()) {}
  ~CodePatcher() {
    Flush(0);
    SetBatch();
    for (std::future<void>& batch : under_way_) batch.get();
  }

  // The four bytes of `value` at `at`, in block `block` or after it.
  void operator()(std::size_t at, std::uint32_t value, std::size_t block) {
    while (at >= blocks_[block].end) ++block;
    Flush(block + 2);
    for (std::size_t i = 0; i < 4; ++i, ++at) {
      if (at >= blocks_[block].end) ++block;
      pending_[block].push_back({static_cast<std::uint32_t>(at - blocks_[block].start),
                                 static_cast<std::uint8_t>(value >> (8 * i))});
    }
  }

 private:
  using Values = std::vector<std::pair<std::uint32_t, std::uint8_t>>;

  // Blocks set in one job.
  static constexpr std::size_t kBlocksABatch = 64;

  // The values of the blocks from `from` on are complete.
  void Flush(std::size_t from) {
    for (; complete_from_ > from; --complete_from_) {
      Values& values = pending_[complete_from_ - 1];
      if (values.empty()) continue;
      batch_.emplace_back(complete_from_ - 1, std::move(values));
      values = Values();
      if (batch_.size() >= kBlocksABatch) SetBatch();
    }
  }

  void SetBatch() {
    if (batch_.empty()) return;
    auto set = [blocks = &blocks_, batch = std::move(batch_)]() mutable {
      for (auto& [block, values] : batch) {
        std::sort(values.begin(), values.end());
        Lz77SetLiterals((*blocks)[block].code, values);
      }
    };
    batch_.clear();
    if (!queue_) return set();
    while (under_way_.size() >= most_under_way_) {
      under_way_.front().get();
      under_way_.pop_front();
    }
    under_way_.push_back(queue_->Submit(std::move(set)));
  }

  std::vector<BlockSpan>& blocks_;
  WorkQueue* queue_;
  std::size_t most_under_way_;
  std::vector<Values> pending_;  // each block's values, until it is complete
  std::size_t complete_from_;    // the blocks from here on are set or under way
  std::vector<std::pair<std::size_t, Values>> batch_;
  std::deque<std::future<void>> under_way_;
};

// Each block with the links around its start.
std::vector<TopicBlock> BlockHeaders(const std::vector<Record>& records, const std::vector<BlockSpan>& spans,
                                     const Positions& positions) {
  std::vector<TopicBlock> blocks;
  std::size_t r = 0;
  std::int32_t last_link = -1;
  std::int32_t last_header = 0;
  for (const BlockSpan& span : spans) {
    TopicBlock out;
    out.last_topic_link = last_link;
    out.last_topic_header = last_header;
    out.start = span.start;
    out.end = span.end;
    for (; r < records.size() && records[r].at < span.end; ++r) {
      std::int32_t pos = static_cast<std::int32_t>(positions.RecordPos(r));
      if (out.first_topic_link == -1) out.first_topic_link = pos;
      last_link = pos;
      if (records[r].header) last_header = pos;
    }
    blocks.push_back(std::move(out));
  }
  return blocks;
}

// Runs have at least this many topics (a small file is one run): the
// topics of a chunk read are about one run, since each run is a job and a
// join more for the layout's thread (at 50 MB, COMPRESS=0, 64 took 8 ms
// more).
constexpr std::size_t kTopicsPerRun = 256;

// Freed topics go back to the system after this much more of the stream.
constexpr std::size_t kTrimEvery = std::size_t{16} << 20;

// A run of topics laid out on its own: its records in a stream of their
// own, the index of each topic's header among them, and its font numbers:
// in `fonts`, the known ones first (numbered as in the whole stream), the
// new ones standing at `font_uses` of the stream.
struct TopicRun {
  // What it lays out: `count` topics from `topics`, numbered from `first`;
  // with `freed` (the same topics), each freed once laid out.
  const Topic* topics = nullptr;
  Topic* freed = nullptr;
  std::size_t count = 0;
  std::size_t first = 0;
  std::shared_ptr<std::vector<Topic>> owned;
  std::shared_ptr<const std::vector<FontFace>> faces;
  std::shared_ptr<const PictureStore> pictures;
  std::shared_ptr<const KnownFonts> known_fonts;
  std::future<void> done;

  std::string stream;
  std::vector<Record> records;
  std::vector<std::size_t> headers;
  std::vector<FontDescriptor> fonts;
  std::vector<std::size_t> font_uses;
};

void LayOutRun(TopicRun& run, const PhraseEncoder* phrases, const std::vector<std::string>* windows) {
  std::string& stream = run.stream;
  std::vector<Record>& records = run.records;
  // Room for about what the run will hold, so that the stream does not
  // grow (and copy itself) step by step: the text and a few bytes a piece.
  std::size_t expected = 0, paragraphs = 0;
  for (std::size_t i = 0; i < run.count; ++i)
    for (const Paragraph& paragraph : run.topics[i].paragraphs) {
      ++paragraphs;
      for (const Inline& piece : paragraph.content) expected += piece.text.size() + 4;
    }
  stream.reserve(expected + 64 * (paragraphs + run.count));
  FontTable fonts(run.fonts, run.known_fonts.get());
  const PictureStore* pictures = run.pictures.get();
  TextRecordBuilder builder(fonts, *run.faces, phrases, windows, pictures, run.font_uses);
  for (std::size_t i = 0; i < run.count; ++i) {
    const Topic& topic = run.topics[i];
    int t = static_cast<int>(run.first + i);
    run.headers.push_back(records.size());
    records.push_back(TopicHeader(stream, &topic, t, static_cast<std::uint32_t>(t), phrases));
    auto add = [&](const Paragraph& paragraph) {
      records.push_back(builder.Build(stream, paragraph));
      records.back().topic = t;
      records.back().non_scrolling = paragraph.non_scrolling;
    };
    // A topic without text still gets one empty paragraph: without a text
    // record its TOPICOFFSET would be the next topic's, and its context
    // strings would lead there.
    static const std::vector<Paragraph> kEmptyTopic(1);
    for (const Paragraph& whole : topic.paragraphs.empty() ? kEmptyTopic : topic.paragraphs) {
      if (!whole.table_row.empty()) {
        records.push_back(builder.BuildRow(stream, whole.table_row.front()));
        records.back().topic = t;
      } else if (FitsOneRecord(whole)) add(whole);
      else for (const Paragraph& paragraph : SplitLongParagraph(whole)) add(paragraph);
    }
    // The topic is in the run's records now: only this run reads it.
    if (run.freed != nullptr) run.freed[i] = Topic();
  }
}

// A piece of the stream whose LZ77 blocks are cut on a thread of its own.
struct StreamPiece {
  std::string bytes;  // the stream from `from` to `to`
  std::size_t from = 0;
  std::size_t to = 0;
  std::vector<Record> records;  // those that start in it
  std::vector<BlockSpan> blocks;
  std::future<void> done;
};

}  // namespace

class TopicLayoutBuilder::Impl {
 public:
  explicit Impl(const TopicLayoutOptions& options) : options_(options), fonts_(font_descriptors_) {
    workers_ = options.threads == 0 ? WorkQueue::SuitableThreads(kMostThreads) : options.threads;
    if (workers_ > 1) queue_ = std::make_unique<WorkQueue>(workers_);
    if (!Lz77() && !Streaming() && options.expected_size > 0) stream_.reserve(options.expected_size);
  }

  ~Impl() {
    // Jobs under way read the runs and pieces: they end first.
    for (std::future<void>& prefault : prefaults_) prefault.get();
    queue_.reset();
  }

  void Add(const Topic* topics, Topic* freed, std::size_t count, std::shared_ptr<std::vector<Topic>> owned,
           std::shared_ptr<const std::vector<FontFace>> faces, std::shared_ptr<const PictureStore> pictures) {
    // Eight runs a thread at most: the runs under way while the topics are
    // still held stay small.
    std::size_t run_count = std::max<std::size_t>(1, std::min(count / kTopicsPerRun, workers_ * 8));
    for (std::size_t r = 0; r < run_count; ++r) {
      auto run = std::make_unique<TopicRun>();
      std::size_t begin = r * count / run_count, end = (r + 1) * count / run_count;
      run->topics = topics + begin;
      run->freed = freed != nullptr ? freed + begin : nullptr;
      run->count = end - begin;
      run->first = topics_ + begin;
      run->owned = owned;
      run->faces = faces;
      run->pictures = pictures;
      run->known_fonts = KnownFontsNow();
      TopicRun* job = run.get();
      if (queue_) run->done = queue_->Submit([this, job] { LayOutRun(*job, options_.phrases, options_.windows); });
      else LayOutRun(*job, options_.phrases, options_.windows);
      runs_.push_back(std::move(run));
      // Runs are joined as soon as they are done; with more under way than
      // the threads have work for, the caller waits for the first.
      while (!runs_.empty() && (!queue_ || runs_.size() > workers_ * 2 || Ready(runs_.front()->done)))
        JoinFirstRun();
    }
    topics_ += count;
  }

  void Close(const std::vector<FontFace>& faces) {
    if (closed_) return;
    closed_ = true;
    while (!runs_.empty()) JoinFirstRun();
    for (std::future<void>& prefault : prefaults_) prefault.get();
    prefaults_.clear();
    std::string closing;
    Record last = TopicHeader(closing, nullptr, -1, static_cast<std::uint32_t>(topics_), nullptr);
    last.at = static_cast<std::uint32_t>(stream_base_ + stream_.size());
    stream_ += closing;
    records_.push_back(last);
    if (font_descriptors_.empty())
      font_descriptors_.push_back({CharacterFormat{}, faces.empty() ? 0 : faces[0].family});
    if (Streaming()) {
      StreamBlocks(true);
    } else if (Lz77()) {
      // The last piece, to the closing header's end, on this thread.
      std::size_t from = records_[piece_start_].at;
      std::size_t to = stream_base_ + stream_.size();
      std::vector<BlockSpan> spans = CutBlocks(std::string_view(stream_).substr(from - stream_base_), from, to,
                                               records_.data() + piece_start_, records_.size() - piece_start_, true);
      while (!pieces_.empty()) SettleFirstPiece();
      for (BlockSpan& block : spans) blocks_.push_back(std::move(block));
    } else {
      blocks_ = CutBlocks(stream_, 0, stream_.size(), records_.data(), records_.size(), false);
    }
  }

  TopicLayout Finish(const BrowseLinks& browse, const std::vector<FontFace>& faces) {
    Close(faces);
    if (Streaming()) return FinishStreamed(browse);
    std::vector<BlockSpan> spans = std::move(blocks_);

    TopicLayout layout;
    layout.coding = options_.coding;
    Positions positions(spans, records_);
    std::vector<std::uint32_t> offsets = RecordOffsets(records_, positions);
    for (std::size_t header : header_of_topic_) {
      layout.topic_offsets.push_back(offsets[header]);
      layout.topic_positions.push_back(positions.RecordPos(header));
    }
    bool stream_kept = !Lz77() || options_.keep_stream;
    if (Lz77()) {
      // The patched bytes were kept literals: the codes take their values.
      CodePatcher code(spans, queue_.get(), workers_);
      PatchRecords(records_, browse, layout.topic_offsets, positions,
                   [&](std::size_t at, std::uint32_t value, std::size_t block) {
                     code(at, value, block);
                     if (stream_kept) PatchU32(stream_, at, value);
                   });
    } else {
      PatchRecords(records_, browse, layout.topic_offsets, positions,
                   [&](std::size_t at, std::uint32_t value, std::size_t) { PatchU32(stream_, at, value); });
    }
    if (options_.coding == TopicBlockCoding::Lz77Exact && stream_kept && stream_base_ == 0 &&
        CodeLinksToo(browse, spans, layout)) {
      Positions final_positions(spans, records_);
      layout.blocks = BlockHeaders(records_, spans, final_positions);
    } else {
      layout.blocks = BlockHeaders(records_, spans, positions);
    }
    if (Lz77())
      for (std::size_t b = 0; b < spans.size(); ++b) layout.blocks[b].code = std::move(spans[b].code);
    if (stream_kept) layout.stream = std::move(stream_);
    layout.fonts = std::move(font_descriptors_);
    // What the layout was made from goes before the files that follow it
    // are made.
    records_ = std::vector<Record>();
    header_of_topic_ = std::vector<std::size_t>();
    return layout;
  }

 private:
  bool Lz77() const { return options_.coding != TopicBlockCoding::Raw; }
  bool Streaming() const { return !Lz77() && options_.sink != nullptr; }

  // --- raw blocks given to the sink as they are made ---------------------
  //
  // The blocks are cut as the whole stream would be, each once the records
  // that decide its end are known. Each record gets its block once that is
  // cut, its links once the next record has its place, and a topic header
  // its size, regions and next topic once the next header has its place. A
  // block goes to the sink once every record that starts before its end is
  // so far; the browse neighbours, which only every topic gives, come as
  // patches at the end.

  // `all`: the stream is complete.
  void StreamBlocks(bool all) {
    if (records_.empty()) return;
    // Every record before the last known one is followed by a known one;
    // a block whose room reaches past that may still grow.
    std::size_t to = all ? stream_base_ + stream_.size() : records_.back().at;
    std::size_t from = spans_.empty() ? 0 : spans_.back().end;
    if (from < to) {
      while (cut_record_ < records_.size() && records_[cut_record_].at < from) ++cut_record_;
      std::vector<BlockSpan> cut = CutBlocks({}, from, to, records_.data() + cut_record_,
                                             records_.size() - cut_record_, false);
      for (BlockSpan& block : cut) {
        if (!all && block.start + kRawBlockCapacity > to) break;
        spans_.push_back(std::move(block));
      }
    }
    PlaceRecords();
    LinkRecords(all);
    GiveBlocks(all);
  }

  // The records that start in the blocks cut: their block, and each topic's
  // TOPICOFFSET and TOPICPOS.
  void PlaceRecords() {
    if (spans_.empty()) return;
    std::size_t end = spans_.back().end;
    for (; block_of_record_.size() < records_.size() && records_[block_of_record_.size()].at < end;) {
      const Record& record = records_[block_of_record_.size()];
      while (place_block_ + 1 < spans_.size() && spans_[place_block_ + 1].start <= record.at) ++place_block_;
      if (place_block_ != chars_block_) {
        chars_block_ = place_block_;
        block_chars_ = 0;
      }
      block_of_record_.push_back(static_cast<std::uint32_t>(place_block_));
      if (record.header && record.topic >= 0) {
        topic_offsets_.push_back(static_cast<std::uint32_t>(place_block_ * 0x8000 + block_chars_));
        topic_positions_.push_back(PlacedPos(block_of_record_.size() - 1));
      }
      block_chars_ += record.characters;
    }
  }

  std::uint32_t PlacedPos(std::size_t r) const {
    std::size_t b = block_of_record_[r];
    return static_cast<std::uint32_t>(b * 0x4000 + (records_[r].at - spans_[b].start) + kTopicBlockHeader);
  }

  void SetField(std::size_t at, std::uint32_t value) { PatchU32(stream_, at - stream_base_, value); }

  // Links, and what a topic header says of its topic, as far as the
  // records with a place allow (PatchRecords sets the same for a layout
  // held whole).
  void LinkRecords(bool all) {
    std::size_t placed = block_of_record_.size();
    for (; linked_ < placed && (linked_ + 1 < placed || (all && placed == records_.size())); ++linked_) {
      std::size_t r = linked_;
      const Record& record = records_[r];
      SetField(record.at + kPrevBlockField, r == 0 ? kNone : PlacedPos(r - 1));
      SetField(record.at + kNextBlockField, r + 1 == records_.size() ? kNone : PlacedPos(r + 1));
      if (!record.header) continue;
      if (open_header_ != kNoRecord) CloseTopicHeader(open_header_, r);
      open_header_ = r;
      if (record.topic < 0) {
        // The closing header: its own size, nothing of a topic.
        SetField(record.at + kHeaderBlockSize, record.size);
        open_header_ = kNoRecord;
      }
    }
  }

  // The header `h` of a topic whose records end at the next header `next`.
  void CloseTopicHeader(std::size_t h, std::size_t next) {
    const Record& header = records_[h];
    SetField(header.at + kHeaderBlockSize, records_[next].at - header.at);
    TopicRegions regions = RegionsOf(records_, h + 1, next);
    SetField(header.at + kHeaderNonScroll, regions.non_scroll < next ? PlacedPos(regions.non_scroll) : kNone);
    SetField(header.at + kHeaderScroll, regions.scroll < next ? PlacedPos(regions.scroll) : kNone);
    SetField(header.at + kHeaderNextTopic, PlacedPos(next));
  }

  // The blocks whose bytes are final (all when `all`), with their headers,
  // to the sink, which takes the stream; this keeps what comes after them.
  void GiveBlocks(bool all) {
    std::size_t limit = all ? SIZE_MAX
                            : std::min<std::size_t>(linked_ < records_.size() ? records_[linked_].at : SIZE_MAX,
                                                    open_header_ != kNoRecord ? records_[open_header_].at : SIZE_MAX);
    std::size_t first = given_;
    GivenBlocks blocks;
    for (; given_ < spans_.size() && spans_[given_].end <= limit; ++given_) {
      const BlockSpan& span = spans_[given_];
      std::int32_t first_link = -1;
      std::int32_t last_link = last_link_, last_header = last_header_;
      for (; head_record_ < block_of_record_.size() && records_[head_record_].at < span.end; ++head_record_) {
        std::int32_t pos = static_cast<std::int32_t>(PlacedPos(head_record_));
        if (first_link == -1) first_link = pos;
        last_link_ = pos;
        if (records_[head_record_].header) last_header_ = pos;
      }
      if (blocks.bodies.empty()) {
        blocks.headers.reserve((spans_.size() - given_) * kTopicBlockHeader);
        blocks.bodies.reserve(spans_.size() - given_);
      }
      AppendI32(blocks.headers, last_link);
      AppendI32(blocks.headers, first_link);
      AppendI32(blocks.headers, last_header);
      blocks.bodies.push_back({span.start - stream_base_, span.end - span.start});
    }
    if (given_ == first) return;
    std::size_t done = spans_[given_ - 1].end;
    std::string rest = stream_.substr(done - stream_base_);
    blocks.stream = std::move(stream_);
    stream_ = std::move(rest);
    stream_base_ = done;
    options_.sink->Blocks(first, std::move(blocks));
  }

  // The last blocks, and the browse neighbours as patches: the layout
  // without its blocks, which the sink has.
  TopicLayout FinishStreamed(const BrowseLinks& browse) {
    // A topic header stands whole in its block (its block holds the start
    // of the record after it), its browse fields with it.
    std::vector<TopicPatch> patches;
    auto patch = [&](std::size_t r, std::size_t field, std::uint32_t value) {
      std::size_t b = block_of_record_[r];
      std::size_t at = b * kTopicBlockSize + kTopicBlockHeader + (records_[r].at + field - spans_[b].start);
      patches.push_back({static_cast<std::uint32_t>(at), value});
    };
    for (std::size_t header : header_of_topic_) {
      std::size_t t = static_cast<std::size_t>(records_[header].topic);
      if (t < browse.previous.size() && browse.previous[t] >= 0)
        patch(header, kHeaderBrowseBack, topic_offsets_[browse.previous[t]]);
      if (t < browse.next.size() && browse.next[t] >= 0) patch(header, kHeaderBrowseFor, topic_offsets_[browse.next[t]]);
    }
    options_.sink->Finish(spans_.size(), patches);
    TopicLayout layout;
    layout.coding = options_.coding;
    layout.blocks_given = spans_.size();
    layout.topic_offsets = std::move(topic_offsets_);
    layout.topic_positions = std::move(topic_positions_);
    layout.fonts = std::move(font_descriptors_);
    records_ = std::vector<Record>();
    header_of_topic_ = std::vector<std::size_t>();
    block_of_record_ = std::vector<std::uint32_t>();
    return layout;
  }

  static bool Ready(const std::future<void>& done) {
    return done.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  }

  void JoinFirstRun() {
    std::unique_ptr<TopicRun> run = std::move(runs_.front());
    runs_.pop_front();
    if (run->done.valid()) run->done.get();
    bool run_owned = run->owned != nullptr;
    run->owned.reset();
    std::size_t base = stream_base_ + stream_.size();
    PrefaultAhead(run->stream.size());
    stream_ += run->stream;
    run->stream = std::string();
    // The new fonts' numbers again, by first use in the whole stream.
    std::size_t known = run->known_fonts ? run->known_fonts->list.size() : 0;
    std::vector<int> number(run->fonts.size());
    for (std::size_t f = 0; f < run->fonts.size(); ++f)
      number[f] = f < known ? static_cast<int>(f) : fonts_.Index(run->fonts[f]);
    for (std::size_t use : run->font_uses) {
      std::size_t at = base + use - stream_base_;
      std::uint32_t local = static_cast<std::uint8_t>(stream_[at]) | static_cast<std::uint8_t>(stream_[at + 1]) << 8;
      std::uint32_t global = static_cast<std::uint32_t>(number[local]);
      stream_[at] = static_cast<char>(global & 0xFF);
      stream_[at + 1] = static_cast<char>(global >> 8);
    }
    for (std::size_t header : run->headers) header_of_topic_.push_back(records_.size() + header);
    for (Record& record : run->records) {
      record.at = static_cast<std::uint32_t>(record.at + base);
      AddRecord(record);
    }
    if (Streaming()) StreamBlocks(false);
    // The room of the topics laid out so far lies among the pieces of
    // those still read: every so often it goes back to the system (but for
    // raw blocks given to a sink: the stream is not held, and the room
    // freed is the next topics').
    if (run_owned && !Streaming() && base >= trimmed_at_ + kTrimEvery) {
      ReturnFreedMemory();
      trimmed_at_ = base;
    }
  }

  // The blocks cut again over the patched stream, the links copied like any
  // other bytes, until a cut gives the links it was made with: then its
  // codes hold the stream exactly, and `spans`, the layout's offsets and
  // the stream are those of the cut. False (nothing changed) when the
  // rounds do not settle, or settle on no fewer blocks. A change of one block moves the places of all
  // after it, so the rounds settle within a few for a small file and
  // seldom for a large one (measured: 3 to 6 rounds up to 8 blocks, most
  // not within 12 from 20 blocks on); a larger file is not tried.
  bool CodeLinksToo(const BrowseLinks& browse, std::vector<BlockSpan>& spans, TopicLayout& layout) {
    constexpr int kRounds = 8;
    if (spans.size() > kMostExactBlocks) return false;
    std::string stream = stream_;
    for (int round = 0; round < kRounds; ++round) {
      std::vector<BlockSpan> cut = CutBlocks(stream, 0, stream.size(), records_.data(), records_.size(), true, true);
      Positions positions(cut, records_);
      std::vector<std::uint32_t> offsets = RecordOffsets(records_, positions);
      std::vector<std::uint32_t> topic_offsets;
      for (std::size_t header : header_of_topic_) topic_offsets.push_back(offsets[header]);
      std::string patched = stream;
      PatchRecords(records_, browse, topic_offsets, positions,
                   [&](std::size_t at, std::uint32_t value, std::size_t) { PatchU32(patched, at, value); });
      if (patched == stream) {
        // Kept where it saves a block: the file is stored in whole blocks.
        if (cut.size() >= spans.size()) return false;
        layout.topic_positions.clear();
        for (std::size_t header : header_of_topic_) layout.topic_positions.push_back(positions.RecordPos(header));
        layout.topic_offsets = std::move(topic_offsets);
        spans = std::move(cut);
        stream_ = std::move(stream);
        return true;
      }
      stream = std::move(patched);
    }
    return false;
  }

  // The fonts of the stream so far, made again only when there are more.
  std::shared_ptr<const KnownFonts> KnownFontsNow() {
    if (!known_fonts_ || known_fonts_->list.size() != font_descriptors_.size()) {
      auto known = std::make_shared<KnownFonts>();
      known->list = font_descriptors_;
      known->index.reserve(known->list.size());
      for (std::size_t f = 0; f < known->list.size(); ++f) known->index.emplace(known->list[f], static_cast<int>(f));
      known_fonts_ = std::move(known);
    }
    return known_fonts_;
  }

  // The raw stream's room ahead of what it holds gets its pages on a
  // worker, so that the joins, one after the other on the caller's thread,
  // take no page faults.
  void PrefaultAhead(std::size_t coming) {
    constexpr std::size_t kAhead = std::size_t{2} << 20;
    if (Lz77() || Streaming() || !queue_) return;
    if (stream_.data() != prefaulted_data_) {
      prefaulted_data_ = stream_.data();  // new room: none of it made yet
      prefaulted_ = stream_.size();
    }
    std::size_t want = std::min(stream_.capacity(), stream_.size() + coming + kAhead);
    if (want < prefaulted_ + kAhead / 2) return;
    char* from = stream_.data() + prefaulted_;
    std::size_t size = want - prefaulted_;
    prefaulted_ = want;
    prefaults_.push_back(queue_->Submit([from, size] { PrefaultPages(from, size); }));
    while (prefaults_.size() > 2) {
      prefaults_.front().get();
      prefaults_.pop_front();
    }
  }

  // An LZ77 piece ends before a topic header that follows a text record,
  // at least kPieceSize after the piece's start.
  void AddRecord(const Record& record) {
    std::size_t r = records_.size();
    if (Lz77() && record.header && r > 0 && !records_[r - 1].header &&
        record.at - records_[piece_start_].at >= kPieceSize)
      CutPiece(record.at);
    records_.push_back(record);
  }

  void CutPiece(std::size_t to) {
    auto piece = std::make_unique<StreamPiece>();
    piece->from = records_[piece_start_].at;
    piece->to = to;
    piece->records.assign(records_.begin() + static_cast<std::ptrdiff_t>(piece_start_), records_.end());
    piece->bytes = stream_.substr(piece->from - stream_base_, to - piece->from);
    piece_start_ = records_.size();
    if (!options_.keep_stream) {
      // The piece holds what it needs of the stream.
      stream_.erase(0, to - stream_base_);
      stream_base_ = to;
    }
    StreamPiece* job = piece.get();
    auto cut = [job] {
      job->blocks = CutBlocks(job->bytes, job->from, job->to, job->records.data(), job->records.size(), true);
      job->bytes = std::string();
      job->records = std::vector<Record>();
    };
    if (queue_) piece->done = queue_->Submit(cut);
    else cut();
    pieces_.push_back(std::move(piece));
    while (!pieces_.empty() && (!pieces_.front()->done.valid() || Ready(pieces_.front()->done)))
      SettleFirstPiece();
  }

  // The blocks of the first piece, once cut, join the others. Their codes
  // are copied here, one after another: made among the workers' passing
  // allocations, they would hold those heaps' pages for the rest of the
  // build.
  void SettleFirstPiece() {
    std::unique_ptr<StreamPiece> piece = std::move(pieces_.front());
    pieces_.pop_front();
    if (piece->done.valid()) piece->done.get();
    for (BlockSpan& block : piece->blocks) {
      block.code = std::string(block.code);
      blocks_.push_back(std::move(block));
    }
  }

  TopicLayoutOptions options_;
  std::size_t workers_ = 1;
  std::size_t topics_ = 0;  // topics added so far
  std::deque<std::unique_ptr<TopicRun>> runs_;  // under way, in order
  // The stream of bodies from `stream_base_` on (from the start unless LZ77
  // pieces already cut were let go).
  std::string stream_;
  std::size_t stream_base_ = 0;
  std::vector<Record> records_;
  std::vector<std::size_t> header_of_topic_;
  std::vector<FontDescriptor> font_descriptors_;
  FontTable fonts_;
  std::size_t piece_start_ = 0;  // the record the LZ77 piece under way starts at
  std::deque<std::unique_ptr<StreamPiece>> pieces_;  // being cut, in order
  std::vector<BlockSpan> blocks_;  // of the pieces cut so far (once closed, all)
  bool closed_ = false;  // every topic added, the last blocks cut
  std::size_t trimmed_at_ = 0;  // the stream's size at the last trim
  const char* prefaulted_data_ = nullptr;  // the raw stream's room, and how much of it has its pages
  std::size_t prefaulted_ = 0;
  std::deque<std::future<void>> prefaults_;
  std::shared_ptr<const KnownFonts> known_fonts_;
  // Raw blocks given to the sink: the blocks cut, the first record that
  // starts at or after the last one's end, each placed record's block, the
  // first record without its links, the header whose topic is still open,
  // the blocks given, and the state of the block headers and TOPICOFFSETs.
  static constexpr std::size_t kNoRecord = SIZE_MAX;
  std::vector<BlockSpan> spans_;
  std::size_t cut_record_ = 0;
  std::vector<std::uint32_t> block_of_record_;
  std::size_t place_block_ = 0;
  std::size_t chars_block_ = SIZE_MAX;
  std::uint32_t block_chars_ = 0;
  std::vector<std::uint32_t> topic_offsets_;
  std::vector<std::uint32_t> topic_positions_;
  std::size_t linked_ = 0;
  std::size_t open_header_ = kNoRecord;
  std::size_t given_ = 0;
  std::size_t head_record_ = 0;
  std::int32_t last_link_ = -1;
  std::int32_t last_header_ = 0;
  std::unique_ptr<WorkQueue> queue_;
};

TopicLayoutBuilder::TopicLayoutBuilder(const TopicLayoutOptions& options)
    : impl_(std::make_unique<Impl>(options)) {}

TopicLayoutBuilder::~TopicLayoutBuilder() = default;

void TopicLayoutBuilder::Add(std::vector<Topic>&& topics, const std::vector<FontFace>& faces,
                             std::shared_ptr<const PictureStore> pictures) {
  auto owned = std::make_shared<std::vector<Topic>>(std::move(topics));
  impl_->Add(owned->data(), owned->data(), owned->size(), owned, std::make_shared<std::vector<FontFace>>(faces),
             std::move(pictures));
}

void TopicLayoutBuilder::Add(const HelpModel& model, const PictureStore* pictures) {
  impl_->Add(model.topics.data(), nullptr, model.topics.size(), nullptr,
             std::make_shared<std::vector<FontFace>>(model.faces),
             std::shared_ptr<const PictureStore>(std::shared_ptr<const PictureStore>(), pictures));
}

void TopicLayoutBuilder::Close(const std::vector<FontFace>& faces) { impl_->Close(faces); }

TopicLayout TopicLayoutBuilder::Finish(const BrowseLinks& browse, const std::vector<FontFace>& faces) {
  return impl_->Finish(browse, faces);
}

TopicLayout LayOutTopics(const HelpModel& model, const BrowseLinks& browse, Diagnostics&,
                         TopicBlockCoding coding, std::size_t threads, const PhraseEncoder* phrases,
                         const std::vector<std::string>* windows, const PictureStore* pictures) {
  TopicLayoutBuilder builder({coding, threads, phrases, windows, true, 0});
  builder.Add(model, pictures);
  return builder.Finish(browse, model.faces);
}

std::string TopicFile(const TopicLayout& layout) {
  std::string out;
  out.reserve(layout.blocks.size() * kTopicBlockSize);
  for (std::size_t b = 0; b < layout.blocks.size(); ++b) {
    const TopicBlock& block = layout.blocks[b];
    AppendI32(out, block.last_topic_link);
    AppendI32(out, block.first_topic_link);
    AppendI32(out, block.last_topic_header);
    std::string_view body = layout.coding != TopicBlockCoding::Raw
                                ? std::string_view(block.code)
                                : std::string_view(layout.stream).substr(block.start, block.end - block.start);
    out += body;
    // Every block is whole, the last one too, so that a reader may copy
    // whole blocks; an LZ77 code ends early and its padding decodes to
    // zeros beyond the block's records.
    out.resize(out.size() + (kRawBlockCapacity - body.size()), '\0');
  }
  return out;
}

std::string UncompressedTopicFile(const TopicLayout& layout) { return TopicFile(layout); }

PiecedFile TopicPieces(TopicLayout& layout) {
  bool lz77 = layout.coding != TopicBlockCoding::Raw;
  PiecedFile file;
  file.heads.reserve(layout.blocks.size() * kTopicBlockHeader);
  file.pieces.reserve(layout.blocks.size() * 3);
  if (lz77) file.parts.reserve(layout.blocks.size());
  for (TopicBlock& block : layout.blocks) {
    std::size_t head = file.heads.size();
    AppendI32(file.heads, block.last_topic_link);
    AppendI32(file.heads, block.first_topic_link);
    AppendI32(file.heads, block.last_topic_header);
    file.pieces.push_back({PiecedFile::From::Heads, head, kTopicBlockHeader});
    std::size_t body = lz77 ? block.code.size() : block.end - block.start;
    if (lz77) {
      file.pieces.push_back({PiecedFile::From::Part, file.parts.size(), body});
      file.parts.push_back(std::move(block.code));
    } else {
      file.pieces.push_back({PiecedFile::From::Body, block.start, body});
    }
    // Every block whole, as TopicFile makes them.
    if (body < kRawBlockCapacity) file.pieces.push_back({PiecedFile::From::Zeros, 0, kRawBlockCapacity - body});
  }
  file.size = layout.blocks.size() * kTopicBlockSize;
  if (!lz77) file.body = std::move(layout.stream);
  layout.stream = std::string();
  return file;
}
