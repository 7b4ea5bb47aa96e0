// Reads a Windows 3.1 help file back into what it says: the internal files,
// the |SYSTEM records, the topics with their text and hotspots, the fonts,
// context hashes, [MAP] numbers, titles, keywords and pictures. Every read
// is bounds-checked; a file that cannot be read gives an error, never a
// crash. What can be read but breaks the format's rules is left to
// CheckHelpFile (help_file_check.h).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct InternalFile {
  std::string name;
  std::uint32_t offset = 0;  // of its FILEHEADER
  std::uint32_t reserved_space = 0;
  std::uint32_t used_space = 0;
  std::uint8_t flags = 0;
  std::string content;  // UsedSpace bytes after the FILEHEADER
};

// A B+ tree as stored: its header, its leaf entries in the order the leaves
// chain them (from the leftmost leaf), and what a lookup from the root finds.
struct BTreeEntry {
  std::string key;   // a string without its NUL, or the 4 bytes of a number
  std::string data;  // the rest of the leaf entry
};

// Directory names compare by bytes, keywords without regard to case (ASCII
// letters folded to lower case, ties by bytes).
enum class BTreeKeyKind { String, Keyword, Int32, UInt32 };

struct BTree {
  std::uint16_t flags = 0;
  std::uint16_t page_size = 0;
  std::string structure;
  std::uint16_t root_page = 0;
  std::uint16_t total_pages = 0;
  std::uint16_t levels = 0;
  std::int32_t total_entries = 0;
  BTreeKeyKind key_kind = BTreeKeyKind::String;
  std::vector<BTreeEntry> entries;
  std::vector<std::uint16_t> leaf_pages;  // in chain order
  std::vector<std::size_t> leaf_counts;   // entries on each of them
  std::string pages;  // TotalPages × PageSize bytes, for lookups
  std::size_t leaf_data_size = 0;  // fixed part after the key (0: STRINGZ)
};

struct SystemRecord {
  std::uint16_t type = 0;
  std::string data;
};

struct SystemHeader {
  std::uint16_t magic = 0;
  std::uint16_t minor = 0;
  std::uint16_t major = 0;
  std::uint32_t gen_date = 0;
  std::uint16_t flags = 0;
  std::vector<SystemRecord> records;
};

struct StoredFont {
  std::uint8_t attributes = 0;  // 0x01 bold, 0x02 italic, 0x04 underline, ...
  std::uint8_t half_points = 0;
  std::uint8_t family = 0;
  std::uint16_t face = 0;
  std::uint32_t foreground = 0;  // 0x00BBGGRR from the three bytes R, G, B
  std::uint32_t background = 0;
};

// One piece of a paragraph record: a string of LinkData2, or one formatting
// command with its argument.
struct TextPiece {
  enum class Kind {
    Text, Font, LineBreak, ParagraphEnd, Tab, Picture, HotspotEnd, NonBreakingSpace,
    NonBreakingHyphen, Macro, Jump, Popup, ExternalJump, End,
    Cell  // a table cell starts: `value` is its column
  };
  Kind kind = Kind::Text;
  std::uint8_t code = 0;     // the command byte (0 for text)
  std::string text;          // text, macro
  std::int32_t value = 0;    // font number, context hash, picture number
  bool visible = true;       // false: hotspot without the underline (0xE6/E7/CC)
  // An external jump or pop-up (0xEA/EB/EE/EF): its kind (0 this file, 1 a
  // window of it by number, 4 another file, 6 a window by name of another
  // file), the window (by name; for kind 1 the name of its WINDOW record)
  // and the file.
  bool popup = false;
  std::uint8_t target_kind = 0;
  std::int32_t window_number = -1;
  std::string window;
  std::string file;
};

// Spacing and indents of a paragraph as stored (twips / 10), and its tab
// stops: position, and 0 left, 1 right, 2 centre.
struct StoredParagraphInfo {
  std::int32_t space_before = 0, space_after = 0, line_spacing = 0;
  std::int32_t left_indent = 0, right_indent = 0, first_indent = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> tabs;
};

// A WINDOW record of |SYSTEM.
struct StoredWindow {
  std::uint16_t flags = 0;
  std::string type, name, caption;
  std::int16_t x = 0, y = 0, width = 0, height = 0;
  std::uint16_t maximize = 0;
  std::uint32_t rgb = 0, rgb_nonscroll = 0;
};

struct StoredTableColumn {
  std::int16_t width = 0;
  std::int16_t gap = 0;
};

struct StoredTextRecord {
  std::int32_t position = 0;  // TOPICPOS
  std::uint8_t record_type = 0x20;
  std::uint16_t paragraph_bits = 0;
  StoredParagraphInfo paragraph;
  std::uint32_t topic_length = 0;  // characters it adds to TOPICOFFSET
  std::uint32_t text_length = 0;   // decoded LinkData2 bytes
  std::uint32_t picture_hotspots = 0;
  std::vector<TextPiece> pieces;   // of a table row (0x23): each cell after a Cell piece
  // A table row's columns, as stored: each column's text width and the gap
  // before it (for the first column, its left margin).
  std::uint8_t table_type = 0;
  std::int16_t min_table_width = 0;  // table types 0 and 2
  std::vector<StoredTableColumn> columns;
};

struct StoredTopic {
  std::int32_t position = 0;  // TOPICPOS of its header
  std::uint32_t offset = 0;   // TOPICOFFSET
  std::int32_t block_size = 0;
  std::int32_t browse_back = -1;
  std::int32_t browse_forward = -1;
  std::int32_t number = 0;
  std::int32_t non_scroll = -1;
  std::int32_t scroll = -1;
  std::int32_t next_topic = -1;
  std::string title;
  std::vector<std::string> macros;
  std::vector<StoredTextRecord> records;
};

// One TOPICLINK of the chain, for the checks.
struct TopicLink {
  std::int32_t position = 0;
  std::int32_t block_size = 0;
  std::int32_t data_len2 = 0;
  std::int32_t prev_block = 0;
  std::int32_t next_block = 0;
  std::int32_t data_len1 = 0;
  std::uint8_t record_type = 0;
};

struct TopicBlockHeader {
  std::int32_t last_topic_link = 0;
  std::int32_t first_topic_link = 0;
  std::int32_t last_topic_header = 0;
};

struct StoredKeyword {
  std::string text;
  std::vector<std::uint32_t> offsets;  // TOPICOFFSETs from |KWDATA
};

struct StoredMapNumber {
  std::int32_t number = 0;
  std::uint32_t offset = 0;
};

struct StoredPicture {
  std::string name;  // |bm<n>
  std::uint16_t magic = 0;
  std::uint16_t count = 0;
  // The first picture's header.
  std::uint8_t type = 0;     // 5 DDB, 6 DIB, 8 metafile
  std::uint8_t packing = 0;  // 0 raw, 1 RLE, 2 LZ77, 3 LZ77 then RLE
  std::uint32_t width = 0, height = 0, bit_count = 0;
  std::uint32_t colours = 0;  // palette entries stored
  std::size_t pixel_bytes = 0;  // the pixels' size once unpacked (raw or LZ77)
};

struct HelpFile {
  std::uint32_t magic = 0;
  std::uint32_t directory_start = 0;
  std::int32_t first_free_block = 0;
  std::uint32_t entire_file_size = 0;
  std::uint64_t actual_size = 0;

  std::vector<InternalFile> files;  // in directory order
  InternalFile directory_file;      // the directory's FILEHEADER (content: the tree)
  BTree directory;
  SystemHeader system;
  std::vector<StoredWindow> windows;  // the WINDOW records, in order
  std::vector<std::string> phrases;
  std::vector<std::string> face_names;
  std::vector<StoredFont> fonts;
  std::uint16_t font_facenames_offset = 0;
  std::size_t font_face_size = 0;  // bytes of each face name
  std::vector<TopicBlockHeader> blocks;
  std::vector<TopicLink> links;
  std::vector<StoredTopic> topics;  // without HC31's closing empty header
  std::optional<BTree> context;   // hash -> TOPICOFFSET
  std::vector<StoredMapNumber> map;
  std::optional<BTree> titles;    // TOPICOFFSET -> title
  std::optional<BTree> keyword_tree;
  std::vector<StoredKeyword> keywords;
  std::vector<std::pair<std::uint32_t, std::uint16_t>> keyword_map;  // |KWMAP
  // The MULTIKEY tables (|AWBTREE and |AWDATA for the letter A, ...).
  std::map<char, std::vector<StoredKeyword>> letter_keywords;
  std::vector<StoredPicture> pictures;
  bool closing_header = false;  // |TOPIC ends with HC31's empty topic header
  std::uint32_t closing_offset = 0;  // its TOPICOFFSET (|TTLBTREE lists it)
  std::vector<std::string> problems_while_reading;  // soft faults found on the way
  std::vector<std::pair<std::uint32_t, std::size_t>> topic_index;  // offset, topic; sorted

  const InternalFile* File(std::string_view name) const;
  // The context hashes with the TOPICOFFSET each points at.
  std::map<std::int32_t, std::uint32_t> ContextOffsets() const;
  // The topic a TOPICOFFSET belongs to, as a viewer maps it: the one with the
  // greatest offset not above it. Null when it lies before the first topic.
  const StoredTopic* TopicAt(std::uint32_t offset) const;
};

struct HelpFileRead {
  std::optional<HelpFile> file;
  std::string error;  // why it could not be read
};

HelpFileRead ReadHelpFile(std::string_view bytes);

// Looks `key` up from the root as a viewer does: in an index page follow the
// last entry whose key is not above it (or the page before the first), in the
// leaf scan until a greater key. The entry's data, or nothing.
std::optional<std::string> LookUp(const BTree& tree, std::string_view key);

// Compares two keys of the tree's kind: strcmp order for strings (the
// directory), signed for |CONTEXT, unsigned for |TTLBTREE.
int CompareKeys(const BTree& tree, std::string_view a, std::string_view b);

std::string Int32Key(std::int32_t value);

// The little-endian number in the first four bytes of a key or data (0 for
// fewer): a hash, a TOPICOFFSET, a file offset.
std::uint32_t KeyNumber(std::string_view key);
