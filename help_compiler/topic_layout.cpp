#include "help_compiler/topic_layout.h"

#include <map>

#include "help_compiler/byte_writer.h"
#include "help_compiler/context_hash.h"
#include "help_compiler/topic_messages.h"

namespace {

constexpr std::uint8_t kTopicHeaderRecord = 0x02;
constexpr std::uint8_t kTextRecord = 0x20;
constexpr std::size_t kLinkHeader = 21;
constexpr std::uint32_t kNone = 0xFFFFFFFF;

// Offsets of the fields patched once every record has its place.
constexpr std::size_t kPrevBlockField = 8;
constexpr std::size_t kNextBlockField = 12;
constexpr std::size_t kHeaderBlockSize = kLinkHeader + 0;
constexpr std::size_t kHeaderBrowseBack = kLinkHeader + 4;
constexpr std::size_t kHeaderBrowseFor = kLinkHeader + 8;
constexpr std::size_t kHeaderScroll = kLinkHeader + 20;
constexpr std::size_t kHeaderNextTopic = kLinkHeader + 24;

struct Record {
  std::string bytes;
  bool header = false;
  int topic = -1;          // the topic it belongs to; -1 for the closing header
  std::uint32_t characters = 0;  // TopicLength of a text record
  std::size_t at = 0;      // place in the stream of block bodies
};

std::string LinkBytes(std::uint8_t type, const std::string& data1, const std::string& data2) {
  std::string out;
  AppendU32(out, static_cast<std::uint32_t>(kLinkHeader + data1.size() + data2.size()));
  AppendU32(out, static_cast<std::uint32_t>(data2.size()));
  AppendU32(out, kNone);  // PrevBlock, patched
  AppendU32(out, kNone);  // NextBlock, patched
  AppendU32(out, static_cast<std::uint32_t>(kLinkHeader + data1.size()));
  AppendU8(out, type);
  return out + data1 + data2;
}

Record TopicHeader(const Topic* topic, int index, std::uint32_t topic_number) {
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
  Record record;
  record.bytes = LinkBytes(kTopicHeaderRecord, data1, data2);
  record.header = true;
  record.topic = index;
  return record;
}

// Builds one paragraph's text record: strings in LinkData2 alternate with
// the formatting commands of LinkData1, each command preceded by the text
// printed before it (possibly empty).
class TextRecordBuilder {
 public:
  TextRecordBuilder(std::vector<FontDescriptor>& fonts, const HelpModel& model, const PictureStore* pictures)
      : fonts_(fonts), model_(model), pictures_(pictures) {}

  Record Build(const Paragraph& paragraph) {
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
          text_ += piece.text;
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
            text_ += piece.text;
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
    Command("\x82");
    Command("\xFF");

    std::string rest;
    AppendU8(rest, 0x00);  // paragraph info: unknown byte, bias, id
    AppendU8(rest, 0x80);
    AppendU16(rest, 0);
    AppendU16(rest, paragraph.alignment == Alignment::Center ? 0x0800 : 0);
    rest += commands_;

    std::string data1;
    AppendCSLong(data1, static_cast<std::int32_t>(rest.size()));
    AppendCUShort(data1, static_cast<std::uint32_t>(strings_.size()));
    data1 += rest;

    Record record;
    record.characters = static_cast<std::uint32_t>(strings_.size());
    record.bytes = LinkBytes(kTextRecord, data1, strings_);
    return record;
  }

 private:
  static bool HotspotHasText(const std::vector<Inline>& content, std::size_t begin) {
    for (std::size_t i = begin + 1; i < content.size(); ++i) {
      if (content[i].kind == InlineKind::HotspotEnd) return false;
      if (content[i].kind == InlineKind::Text && !content[i].text.empty()) return true;
    }
    return false;
  }

  void Command(std::string_view bytes) {
    AppendStringZ(strings_, text_);
    text_.clear();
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
    } else {
      AppendU8(command, piece.hotspot == HotspotKind::Jump ? 0xE3 : 0xE2);
      AppendI32(command, ContextHash(piece.text));
    }
    Command(command);
  }

  void SelectFont(CharacterFormat format, bool in_hotspot) {
    if (in_hotspot) {
      // The viewer draws hotspots its own way; their underlines only said
      // what kind of hotspot they were.
      format.underline = format.double_underline = format.strike = false;
    }
    FontDescriptor descriptor{format, 0};
    if (format.face >= 0 && static_cast<std::size_t>(format.face) < model_.faces.size())
      descriptor.family = model_.faces[format.face].family;
    int index = -1;
    for (std::size_t i = 0; i < fonts_.size(); ++i)
      if (fonts_[i] == descriptor) { index = static_cast<int>(i); break; }
    if (index < 0) {
      fonts_.push_back(descriptor);
      index = static_cast<int>(fonts_.size() - 1);
    }
    if (index == current_font_) return;
    current_font_ = index;
    std::string command;
    AppendU8(command, 0x80);
    AppendU16(command, static_cast<std::uint32_t>(index));
    Command(command);
  }

  std::vector<FontDescriptor>& fonts_;
  const HelpModel& model_;
  const PictureStore* pictures_;
  int current_font_ = -1;
  std::string text_;
  std::string strings_;
  std::string commands_;
};

// A text record counts its characters in a cushort (at most 32767): a longer
// paragraph becomes several, cut between pieces outside hotspots, or inside
// a long run of text.
constexpr std::size_t kMaxRecordText = 30000;

std::vector<Paragraph> SplitLongParagraph(const Paragraph& paragraph) {
  std::size_t total = 0;
  // Each piece adds at most two commands, each a NUL in LinkData2.
  for (const Inline& piece : paragraph.content) total += piece.text.size() + 2;
  if (total <= kMaxRecordText) return {paragraph};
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

std::int32_t TopicPos(std::size_t at, std::size_t capacity) {
  return static_cast<std::int32_t>((at / capacity) * 0x4000 + at % capacity + kTopicBlockHeader);
}

// Places: a topic header must be followed in its own block by the start of
// the next record, so that the topic's TOPICPOS and TOPICOFFSET name the same
// block. A header that would end a block starts the next one, and so do the
// headers of empty topics just before it. Returns the end of the stream.
std::size_t PlaceRecords(std::vector<Record>& records, std::size_t capacity) {
  std::size_t at = 0;
  for (std::size_t r = 0; r < records.size(); ++r) {
    std::size_t in_block = at % capacity;
    bool last = r + 1 == records.size();
    if (records[r].header && !last && in_block != 0 && in_block + records[r].bytes.size() >= capacity) {
      std::size_t first = r;
      while (first > 0 && records[first - 1].header && records[first - 1].at % capacity != 0 &&
             records[first - 1].at / capacity == at / capacity)
        --first;
      at = (first == r ? at : records[first].at) / capacity * capacity + capacity;
      for (; first < r; ++first) {
        records[first].at = at;
        at += records[first].bytes.size();
      }
    }
    records[r].at = at;
    at += records[r].bytes.size();
  }
  return at;
}

// TOPICOFFSET of each record: the block of its start times 0x8000, plus the
// characters of the text records that start earlier in that block.
std::vector<std::uint32_t> RecordOffsets(const std::vector<Record>& records, std::size_t capacity) {
  std::vector<std::uint32_t> offsets(records.size());
  std::size_t block = static_cast<std::size_t>(-1);
  std::uint32_t characters = 0;
  for (std::size_t r = 0; r < records.size(); ++r) {
    std::size_t b = records[r].at / capacity;
    if (b != block) {
      block = b;
      characters = 0;
    }
    offsets[r] = static_cast<std::uint32_t>(b * 0x8000 + characters);
    characters += records[r].characters;
  }
  return offsets;
}

// The links between records, and the topic headers' sizes, regions, next
// topic and browse neighbours.
void PatchRecords(std::vector<Record>& records, const BrowseLinks& browse,
                  const std::vector<std::uint32_t>& topic_offsets, std::size_t capacity) {
  for (std::size_t r = 0; r < records.size(); ++r) {
    Record& record = records[r];
    std::uint32_t previous = r == 0 ? kNone : TopicPos(records[r - 1].at, capacity);
    std::uint32_t next = r + 1 == records.size() ? kNone : TopicPos(records[r + 1].at, capacity);
    PatchU32(record.bytes, kPrevBlockField, previous);
    PatchU32(record.bytes, kNextBlockField, next);
    if (!record.header) continue;
    std::size_t end = r + 1;
    std::uint32_t size = static_cast<std::uint32_t>(record.bytes.size());
    while (end < records.size() && !records[end].header) size += records[end++].bytes.size();
    PatchU32(record.bytes, kHeaderBlockSize, size);
    if (record.topic < 0) continue;  // the closing header
    bool has_text = r + 1 < records.size() && !records[r + 1].header;
    PatchU32(record.bytes, kHeaderScroll, has_text ? TopicPos(records[r + 1].at, capacity) : kNone);
    PatchU32(record.bytes, kHeaderNextTopic,
             end < records.size() ? TopicPos(records[end].at, capacity) : kNone);
    std::size_t t = static_cast<std::size_t>(record.topic);
    if (t < browse.previous.size() && browse.previous[t] >= 0)
      PatchU32(record.bytes, kHeaderBrowseBack, topic_offsets[browse.previous[t]]);
    if (t < browse.next.size() && browse.next[t] >= 0)
      PatchU32(record.bytes, kHeaderBrowseFor, topic_offsets[browse.next[t]]);
  }
}

// The stream of bodies cut into blocks, each with the links around its start.
std::vector<TopicBlock> CutIntoBlocks(const std::vector<Record>& records, std::size_t end,
                                      std::size_t capacity) {
  std::string stream(end, '\0');
  for (const Record& record : records) stream.replace(record.at, record.bytes.size(), record.bytes);
  std::vector<TopicBlock> blocks;
  std::size_t r = 0;
  std::int32_t last_link = -1;
  std::int32_t last_header = 0;
  for (std::size_t b = 0; b * capacity < stream.size(); ++b) {
    TopicBlock out;
    out.last_topic_link = last_link;
    out.last_topic_header = last_header;
    for (; r < records.size() && records[r].at < (b + 1) * capacity; ++r) {
      std::int32_t pos = TopicPos(records[r].at, capacity);
      if (out.first_topic_link == -1) out.first_topic_link = pos;
      last_link = pos;
      if (records[r].header) last_header = pos;
    }
    out.body = stream.substr(b * capacity, capacity);
    blocks.push_back(std::move(out));
  }
  return blocks;
}

}  // namespace

TopicLayout LayOutTopics(const HelpModel& model, const BrowseLinks& browse,
                         Diagnostics&, std::size_t capacity, const PictureStore* pictures) {
  TopicLayout layout;
  std::vector<Record> records;
  std::vector<std::size_t> header_of_topic;
  for (std::size_t t = 0; t < model.topics.size(); ++t) {
    const Topic& topic = model.topics[t];
    header_of_topic.push_back(records.size());
    records.push_back(TopicHeader(&topic, static_cast<int>(t), static_cast<std::uint32_t>(t)));
    // A topic without text still gets one empty paragraph: without a text
    // record its TOPICOFFSET would be the next topic's, and its context
    // strings would lead there.
    static const std::vector<Paragraph> kEmptyTopic(1);
    for (const Paragraph& whole : topic.paragraphs.empty() ? kEmptyTopic : topic.paragraphs)
      for (const Paragraph& paragraph : SplitLongParagraph(whole)) {
        TextRecordBuilder builder(layout.fonts, model, pictures);
        records.push_back(builder.Build(paragraph));
        records.back().topic = static_cast<int>(t);
      }
  }
  records.push_back(TopicHeader(nullptr, -1, static_cast<std::uint32_t>(model.topics.size())));
  if (layout.fonts.empty())
    layout.fonts.push_back({CharacterFormat{}, model.faces.empty() ? 0 : model.faces[0].family});

  std::size_t end = PlaceRecords(records, capacity);
  std::vector<std::uint32_t> offsets = RecordOffsets(records, capacity);
  for (std::size_t header : header_of_topic) {
    layout.topic_offsets.push_back(offsets[header]);
    layout.topic_positions.push_back(static_cast<std::uint32_t>(TopicPos(records[header].at, capacity)));
  }
  PatchRecords(records, browse, layout.topic_offsets, capacity);
  layout.blocks = CutIntoBlocks(records, end, capacity);
  return layout;
}

std::string UncompressedTopicFile(const TopicLayout& layout) {
  std::string out;
  for (const TopicBlock& block : layout.blocks) {
    AppendI32(out, block.last_topic_link);
    AppendI32(out, block.first_topic_link);
    AppendI32(out, block.last_topic_header);
    out += block.body;
    out.resize(out.size() + (kRawBlockCapacity - block.body.size()), '\0');
  }
  return out;
}
