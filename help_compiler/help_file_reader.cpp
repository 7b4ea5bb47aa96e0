/*
 * Parses a Windows help file held in memory into a HelpFile and looks up keys in its B+ trees.
 * ReadHelpFile runs a Reader over the bytes: the container and its directory come first, and the
 * later steps find their internal files by name among what the directory gave. The steps share one
 * HelpFile and depend on their order, since topic decoding needs the flags and windows of |SYSTEM
 * and the phrases. Fields are read through Cursor; damage that stops the reading is thrown as
 * ReadError and becomes the result's error text, while oddities that can be stepped over are
 * collected in problems_while_reading. ReadBTree gathers entries along the chain of leaves,
 * whereas LookUp goes down from the root, so the two can be compared.
 */
#include "help_compiler/help_file_reader.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <stdexcept>

#include "help_compiler/lz77.h"

namespace {

// On disk, little-endian: 3F 5F 03 00.
constexpr std::uint32_t kFileMagic = 0x00035F3F;
constexpr std::uint16_t kBTreeMagic = 0x293B;
constexpr std::uint16_t kSystemMagic = 0x036C;
// Three 32-bit links. It is also the lowest place in a block that a TOPICPOS can name, since
// positions count the header.
constexpr std::size_t kTopicBlockHeaderSize = 12;
// Five 32-bit fields and the record type byte, 5 * 4 + 1. DataLen1 includes them, so LinkData1 is
// DataLen1 - 21 bytes long.
constexpr std::size_t kTopicLinkSize = 21;
// A TOPICPOS has 14 bits for the place in a block's decoded body, which
// starts at 12: a body holds at most this many bytes.
constexpr std::size_t kMaxDecodedBody = 0x4000 - kTopicBlockHeaderSize;
// Bounds the walk from the root to a leaf. Index pages are not checked for pointing back to one
// another, so this limit is what keeps a damaged level count from making the walk long.
constexpr std::uint16_t kMaxLevels = 16;
// More than any record's text (TopicLength is at most 32767 characters);
// a larger DataLen2 is damage, and expanding phrases to it could exhaust
// memory.
constexpr std::int32_t kMaxDecodedText = 1 << 20;
// Phrase-compressed text of all records together: real files expand a few
// times at most; this much more is damage.
constexpr std::uint64_t kExpansionLimit = 16u << 20;

// The exception type that ReadHelpFile and LookUp catch. Anything else, such as std::bad_alloc or
// std::out_of_range, passes through to their callers, so a check on file data has to end in Fail.
struct ReadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Being noreturn, it lets callers use a pointer or value right after the check that guards it,
// with no else branch.
[[noreturn]] void Fail(const std::string& message) { throw ReadError(message); }

// The longest result is "0x" with eight digits and the terminator, 11 characters, so 16 suffice.
std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// Reads little-endian fields from a byte range, failing (never reading past
// it) when a field does not fit. `what` names the range in messages.
class Cursor {
 public:
  // Keeps a view of the bytes, not a copy, so their owner must outlive the cursor and the views it
  // hands out. The name is copied.
  Cursor(std::string_view bytes, std::string what) : bytes_(bytes), what_(std::move(what)) {}

  std::size_t Position() const { return pos_; }
  // Cannot wrap: Seek, Bytes and StringZView all leave pos_ at or before the end.
  std::size_t Remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ >= bytes_.size(); }
  // The end itself is a valid place to seek to; the next read there fails.
  void Seek(std::size_t pos) {
    if (pos > bytes_.size()) Fail(what_ + ": offset " + std::to_string(pos) + " lies beyond its end");
    pos_ = pos;
  }

  std::string_view Bytes(std::size_t count) {
    // Compared with what remains rather than as pos_ + count, which could wrap for a huge count. A
    // failed read leaves the position as it was.
    if (count > Remaining())
      Fail(what_ + ": " + std::to_string(count) + " bytes at offset " + std::to_string(pos_) +
           " run past its end (" + std::to_string(bytes_.size()) + " bytes)");
    std::string_view result = bytes_.substr(pos_, count);
    pos_ += count;
    return result;
  }
  std::uint8_t U8() { return static_cast<std::uint8_t>(Bytes(1)[0]); }
  // The bytes 34 12 give 0x1234.
  std::uint16_t U16() {
    std::string_view b = Bytes(2);
    return static_cast<std::uint16_t>(Byte(b, 0) | Byte(b, 1) << 8);
  }
  std::int16_t I16() { return static_cast<std::int16_t>(U16()); }
  std::uint32_t U32() {
    std::string_view b = Bytes(4);
    return Byte(b, 0) | Byte(b, 1) << 8 | Byte(b, 2) << 16 | Byte(b, 3) << 24;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::string StringZ() { return std::string(StringZView()); }
  // The terminator is passed over but not returned, so an empty string still moves the cursor by
  // one byte.
  std::string_view StringZView() {
    std::size_t end = bytes_.find('\0', pos_);
    if (end == std::string_view::npos) Fail(what_ + ": a string at offset " + std::to_string(pos_) + " has no end");
    std::string_view result = bytes_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return result;
  }
  // The format's compressed integers.
  std::uint32_t CUShort() {
    // The low bit of the first byte chooses the length: clear means one byte with a 7-bit value,
    // set means two bytes with a 15-bit value. So 0A gives 5, and 0B 01 gives 0x010B >> 1 = 133.
    // With no byte left the test is skipped and U16 fails.
    if (Remaining() >= 1 && !(static_cast<std::uint8_t>(bytes_[pos_]) & 1)) return U8() >> 1;
    return U16() >> 1;
  }
  // As CUShort, with a bias that puts zero in the middle of each range: the byte 80 gives 64 - 64
  // = 0, 82 gives 1 and 7E gives -1.
  std::int32_t CShort() {
    if (Remaining() >= 1 && !(static_cast<std::uint8_t>(bytes_[pos_]) & 1))
      return static_cast<std::int32_t>(U8() >> 1) - 0x40;
    return static_cast<std::int32_t>(U16() >> 1) - 0x4000;
  }
  // The same low-bit rule with two bytes for the short form and four for the long one.
  std::uint32_t CULong() {
    if (Remaining() >= 1 && !(static_cast<std::uint8_t>(bytes_[pos_]) & 1)) return U16() >> 1;
    return U32() >> 1;
  }
  std::int32_t CSLong() {
    if (Remaining() >= 1 && !(static_cast<std::uint8_t>(bytes_[pos_]) & 1))
      return static_cast<std::int32_t>(U16() >> 1) - 0x4000;
    return static_cast<std::int32_t>(U32() >> 1) - 0x4000000;
  }

 private:
  // The cast to unsigned char keeps a byte above 0x7F from being sign-extended over its
  // neighbours, and the 32-bit unsigned result makes the shift by 24 well defined.
  static std::uint32_t Byte(std::string_view b, std::size_t i) { return static_cast<std::uint8_t>(b[i]); }
  std::string_view bytes_;
  std::string what_;
  std::size_t pos_ = 0;
};

// A string that is a prefix of another sorts before it.
int CompareBytes(std::string_view a, std::string_view b) {
  int c = a.compare(b);  // char_traits<char>::compare compares as unsigned char
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// Orders by letters without case, then by length, then by plain bytes. The last step makes two
// keys equal only when they are identical: "Abc" comes before "abc", yet both stand before "abd".
int CompareKeyword(std::string_view a, std::string_view b) {
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Folds ASCII capitals only; accented letters compare by their byte values.
    auto fold = [](char c) {
      unsigned char u = static_cast<unsigned char>(c);
      return u >= 'A' && u <= 'Z' ? u - 'A' + 'a' : u;
    };
    if (fold(a[i]) != fold(b[i])) return fold(a[i]) < fold(b[i]) ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  return CompareBytes(a, b);
}

// One entry of a page: key, then the leaf's data or an index entry's page.
std::string_view ReadKey(Cursor& cursor, BTreeKeyKind kind) {
  // Text keys end at a zero byte, number keys are four raw bytes that KeyNumber decodes. Either
  // way the result is a view into the page.
  if (kind == BTreeKeyKind::String || kind == BTreeKeyKind::Keyword) return cursor.StringZView();
  return cursor.Bytes(4);
}

std::string_view ReadLeafData(Cursor& cursor, const BTree& tree) {
  // A leaf_data_size of 0 stands for data of varying length, a zero-terminated string as in the
  // title tree.
  if (tree.leaf_data_size == 0) return cursor.StringZView();
  return cursor.Bytes(tree.leaf_data_size);
}

// Pages are numbered from 0. The view points into tree.pages, so the tree must stay in place while
// it is used.
std::string_view Page(const BTree& tree, std::uint16_t page, const std::string& what) {
  if (page >= tree.total_pages)
    Fail(what + ": page " + std::to_string(page) + " of " + std::to_string(tree.total_pages) + " does not exist");
  return std::string_view(tree.pages).substr(std::size_t{page} * tree.page_size, tree.page_size);
}

// Reads the header, copies the pages and collects the leaves' entries in chain order. Neither the
// sort order nor total_entries is checked here: both are kept as found.
BTree ReadBTree(std::string_view content, const std::string& what, BTreeKeyKind kind,
                std::size_t leaf_data_size) {
  BTree tree;
  tree.key_kind = kind;
  tree.leaf_data_size = leaf_data_size;
  Cursor cursor(content, what);
  std::uint16_t magic = cursor.U16();
  if (magic != kBTreeMagic) Fail(what + ": not a B+ tree (magic " + Hex(magic) + ")");
  tree.flags = cursor.U16();
  tree.page_size = cursor.U16();
  std::string_view structure = cursor.Bytes(16);
  // The name fills 16 bytes padded with zeros. Without a zero, find returns npos and min keeps all
  // 16.
  tree.structure = std::string(structure.substr(0, std::min(structure.find('\0'), structure.size())));
  cursor.U16();  // MustBeZero
  cursor.U16();  // PageSplits
  tree.root_page = cursor.U16();
  cursor.U16();  // MustBeNegOne
  tree.total_pages = cursor.U16();
  tree.levels = cursor.U16();
  tree.total_entries = cursor.I32();
  if (tree.page_size < 16) Fail(what + ": page size " + std::to_string(tree.page_size) + " is too small");
  if (tree.levels < 1 || tree.levels > kMaxLevels)
    Fail(what + ": " + std::to_string(tree.levels) + " levels");
  // Bytes fails here if the content is too short for the pages the header counts, so Page can cut
  // any page below total_pages in full.
  tree.pages = std::string(cursor.Bytes(std::size_t{tree.total_pages} * tree.page_size));

  // Down the left edge to the first leaf, then along the chain of leaves.
  std::uint16_t page = tree.root_page;
  // With one level the root is itself a leaf and the loop does not run.
  for (int level = 1; level < tree.levels; ++level) {
    Cursor index(Page(tree, page, what), what + " page " + std::to_string(page));
    // Passes over the unused field and the entry count to the leftmost child's page number, the
    // field LookUp starts from too.
    index.Seek(4);
    page = index.U16();
  }
  // A page may be visited once, which ends the walk after at most total_pages leaves however the
  // links are damaged.
  std::set<std::uint16_t> seen;
  std::int32_t next = page;
  while (next != -1) {
    if (next < 0 || !seen.insert(static_cast<std::uint16_t>(next)).second)
      Fail(what + ": the chain of leaves comes back to page " + std::to_string(next));
    page = static_cast<std::uint16_t>(next);
    std::string page_name = what + " page " + std::to_string(page);
    Cursor leaf(Page(tree, page, what), page_name);
    leaf.U16();  // Unused
    std::int16_t count = leaf.I16();
    leaf.I16();  // PreviousPage
    // Read as signed, so that 0xFFFF becomes the -1 that ends the chain.
    next = leaf.I16();
    if (count < 0) Fail(page_name + ": " + std::to_string(count) + " entries");
    // leaf_pages and leaf_counts run in parallel, and an empty leaf is listed with count 0. The
    // counts tell which run of the flat entries list belongs to which page.
    tree.leaf_pages.push_back(page);
    tree.leaf_counts.push_back(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      BTreeEntry entry;
      entry.key = std::string(ReadKey(leaf, kind));
      entry.data = std::string(ReadLeafData(leaf, tree));
      tree.entries.push_back(std::move(entry));
    }
  }
  return tree;
}

// The decoded topic blocks joined into one run, with what is needed to turn a TOPICPOS into an
// index in it. Joining lets a link start in one block and end in a later one.
struct TopicStream {
  std::string bytes;                     // decoded bodies, one after the other
  std::vector<std::size_t> block_start;  // where each block's body starts in `bytes`
  std::vector<std::size_t> block_size;   // its decoded size

  // A TOPICPOS is block * 0x4000 plus the place in the block, header counted, whatever the block's
  // real size. With uncompressed blocks of 4096 bytes, 0x400C is block 1, place 12, so index 4084,
  // where the second body starts. A position inside a header or past the body's end fails.
  std::size_t Locate(std::int32_t position) const {
    if (position < 0) Fail("|TOPIC: TOPICPOS " + std::to_string(position));
    std::size_t block = static_cast<std::uint32_t>(position) / 0x4000;
    std::size_t offset = static_cast<std::uint32_t>(position) % 0x4000;
    if (block >= block_start.size() || offset < kTopicBlockHeaderSize ||
        offset - kTopicBlockHeaderSize >= block_size[block])
      Fail("|TOPIC: TOPICPOS " + Hex(static_cast<std::uint32_t>(position)) + " lies outside the blocks");
    return block_start[block] + offset - kTopicBlockHeaderSize;
  }
};

// Good for one Read, which moves the result out. The bytes must stay valid until it returns.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  HelpFile Read() {
    ReadContainer();
    ReadSystem();
    ReadPhrases();
    ReadFonts();
    ReadTopics();
    ReadContext();
    ReadMap();
    ReadTitles();
    ReadKeywords();
    ReadPictures();
    ReadLetterKeywords();
    // TopicAt searches this index. A stable sort keeps topics with the same offset in file order,
    // so the search ends on the last of them.
    for (std::size_t i = 0; i < help_.topics.size(); ++i)
      help_.topic_index.emplace_back(help_.topics[i].offset, i);
    std::stable_sort(help_.topic_index.begin(), help_.topic_index.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // A member is not moved implicitly on return; without the move the whole file's contents would
    // be copied.
    return std::move(help_);
  }

 private:
  // For damage that reading can step over; Fail is for the rest.
  void Problem(std::string text) { help_.problems_while_reading.push_back(std::move(text)); }

  void ReadContainer() {
    Cursor header(bytes_, "the file header");
    help_.actual_size = bytes_.size();
    help_.magic = header.U32();
    if (help_.magic != kFileMagic) Fail("not a help file (magic " + Hex(help_.magic) + ")");
    help_.directory_start = header.U32();
    help_.first_free_block = header.I32();
    help_.entire_file_size = header.U32();

    // The directory is an internal file like the others: its tree maps each name to a four-byte
    // offset in the help file.
    help_.directory_file = ReadInternalFile("the directory", help_.directory_start);
    help_.directory = ReadBTree(help_.directory_file.content, "the directory", BTreeKeyKind::String, 4);
    // Internal files do not overlap, so their contents add up to less than
    // the file; more is damage (and copying it could exhaust memory).
    std::uint64_t contents = 0;
    for (const BTreeEntry& entry : help_.directory.entries) {
      InternalFile file = ReadInternalFile(entry.key, KeyNumber(entry.data));
      // A 64-bit sum, so that adding 32-bit sizes cannot wrap below the limit.
      contents += file.used_space;
      if (contents > bytes_.size()) Fail("the directory's files add up to more than the file holds");
      help_.files.push_back(std::move(file));
    }
  }

  // A nine-byte header (two sizes and a flag byte) stands before the content: a file at 0x10 has
  // its content from 0x19. The offset counts from the start of the help file, and used_space
  // leaves the header out.
  InternalFile ReadInternalFile(const std::string& name, std::uint32_t offset) {
    InternalFile file;
    file.name = name;
    file.offset = offset;
    Cursor cursor(bytes_, name);
    cursor.Seek(offset);
    file.reserved_space = cursor.U32();
    file.used_space = cursor.U32();
    file.flags = cursor.U8();
    if (file.used_space > cursor.Remaining())
      Fail(name + ": " + std::to_string(file.used_space) + " bytes at " + Hex(offset) + " run past the end of the file");
    file.content = std::string(cursor.Bytes(file.used_space));
    return file;
  }

  // Must come before ReadTopics, which takes the block size and compression from the flags and the
  // names of jump windows from the records.
  void ReadSystem() {
    const InternalFile* file = help_.File("|SYSTEM");
    if (!file) Fail("no |SYSTEM");
    Cursor cursor(file->content, "|SYSTEM");
    SystemHeader& system = help_.system;
    system.magic = cursor.U16();
    system.minor = cursor.U16();
    system.major = cursor.U16();
    system.gen_date = cursor.U32();
    system.flags = cursor.U16();
    if (system.magic != kSystemMagic) Fail("|SYSTEM: magic " + Hex(system.magic));
    if (system.major != 1) Fail("|SYSTEM: major version " + std::to_string(system.major));
    if (system.minor <= 16)
      Fail("|SYSTEM: minor version " + std::to_string(system.minor) + " is a Windows 3.0 help file, which is not read");
    // Records follow one another to the end of the file. A tail too short for a type and a size
    // fails in Cursor.
    while (!cursor.AtEnd()) {
      SystemRecord record;
      record.type = cursor.U16();
      std::uint16_t size = cursor.U16();
      record.data = std::string(cursor.Bytes(size));
      // The fields that Window reads add up to 90 bytes: 2 + 10 + 9 + 51 + 4 * 2 + 2 + 2 * 4. A
      // record of type 6 with another size is kept raw like the rest. The order of windows
      // matters, because jumps name them by number.
      if (record.type == 6 && size == 90) help_.windows.push_back(Window(record.data));
      system.records.push_back(std::move(record));
    }
  }

  static TextPiece MakePiece(TextPiece::Kind kind, std::uint8_t code, std::string text) {
    TextPiece piece;
    piece.kind = kind;
    piece.code = code;
    piece.text = std::move(text);
    return piece;
  }

  static StoredWindow Window(std::string_view data) {
    Cursor cursor(data, "|SYSTEM WINDOW");
    StoredWindow window;
    // Takes the whole fixed-size field, so the next one stays aligned, and keeps the text before
    // its first zero.
    auto field = [&](std::size_t size) {
      std::string_view bytes = cursor.Bytes(size);
      return std::string(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
    };
    window.flags = cursor.U16();
    window.type = field(10);
    window.name = field(9);
    window.caption = field(51);
    window.x = cursor.I16();
    window.y = cursor.I16();
    window.width = cursor.I16();
    window.height = cursor.I16();
    window.maximize = cursor.U16();
    window.rgb = cursor.U32();
    window.rgb_nonscroll = cursor.U32();
    return window;
  }

  void ReadPhrases() {
    const InternalFile* file = help_.File("|Phrases");
    // Without the file there are no phrases; ExpandPhrases fails later if a record needs them.
    if (!file) return;
    Cursor cursor(file->content, "|Phrases");
    std::uint16_t count = cursor.U16();
    std::uint16_t one_hundred = cursor.U16();
    if (one_hundred != 0x0100) Fail("|Phrases: " + Hex(one_hundred) + " where 0x100 stands");
    std::uint32_t decompressed_size = cursor.U32();
    std::vector<std::uint16_t> offsets;
    // One offset more than there are phrases, so that phrase i runs from offsets[i] to offsets[i +
    // 1]. The int counter matters: a 16-bit one could never pass a count of 65535.
    for (int i = 0; i <= count; ++i) offsets.push_back(cursor.U16());
    Lz77Decoded text = Lz77Decode(cursor.Bytes(cursor.Remaining()), decompressed_size);
    if (!text.ok()) Fail("|Phrases: " + text.error);
    if (text.data.size() != decompressed_size)
      Fail("|Phrases: the text decodes to " + std::to_string(text.data.size()) + " bytes, not " +
           std::to_string(decompressed_size));
    // Offsets count from a point before the text, so the first is subtracted from all. Offsets 6,
    // 10 and 13 give phrases at 0 to 4 and 4 to 7 of the decoded text. Equal neighbours give an
    // empty phrase.
    for (int i = 0; i < count; ++i) {
      if (offsets[i] < offsets[0] || offsets[i + 1] < offsets[i] ||
          std::size_t{offsets[i + 1]} - offsets[0] > text.data.size())
        Fail("|Phrases: phrase " + std::to_string(i) + " lies outside the text");
      help_.phrases.push_back(text.data.substr(offsets[i] - offsets[0], offsets[i + 1] - offsets[i]));
    }
  }

  void ReadFonts() {
    const InternalFile* file = help_.File("|FONT");
    if (!file) return;
    Cursor cursor(file->content, "|FONT");
    std::uint16_t faces = cursor.U16();
    std::uint16_t descriptors = cursor.U16();
    std::uint16_t faces_at = cursor.U16();
    std::uint16_t descriptors_at = cursor.U16();
    help_.font_facenames_offset = faces_at;
    // Keeps the subtraction below from going negative.
    if (descriptors_at < faces_at) Fail("|FONT: the descriptors stand before the face names");
    // The size of a name is not stored; it follows from the gap between the two tables. With names
    // at 8, descriptors at 68 and three faces it is 60 / 3 = 20. With no faces, 20 stands in and
    // the division is avoided.
    std::size_t face_size = faces ? (descriptors_at - faces_at) / faces : 20;
    if (faces && face_size == 0) Fail("|FONT: face names of no size");
    help_.font_face_size = face_size;
    cursor.Seek(faces_at);
    for (int i = 0; i < faces; ++i) {
      std::string_view name = cursor.Bytes(face_size);
      help_.face_names.emplace_back(name.substr(0, std::min(name.find('\0'), name.size())));
    }
    // The face names read so far are kept and fonts stays empty.
    if (faces_at >= 12) {
      Problem("|FONT: the face names start at " + std::to_string(faces_at) +
              ": a later version's font layout, whose descriptors are not read");
      return;
    }
    cursor.Seek(descriptors_at);
    for (int i = 0; i < descriptors; ++i) {
      // A descriptor is 11 bytes: three single bytes, a 16-bit face number and two colours of
      // three bytes.
      StoredFont font;
      font.attributes = cursor.U8();
      font.half_points = cursor.U8();
      font.family = cursor.U8();
      font.face = cursor.U16();
      std::string_view fg = cursor.Bytes(3), bg = cursor.Bytes(3);
      // The first byte becomes the lowest: 80 00 FF gives 0xFF0080.
      auto rgb = [](std::string_view c) {
        return static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[0])) |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[1])) << 8 |
               static_cast<std::uint32_t>(static_cast<std::uint8_t>(c[2])) << 16;
      };
      font.foreground = rgb(fg);
      font.background = rgb(bg);
      help_.fonts.push_back(font);
    }
  }

  // Cuts |TOPIC into blocks, keeps their headers in help_.blocks and joins the decoded bodies. The
  // three vectors, blocks, block_start and block_size, have one element for each block.
  TopicStream DecodeTopicBlocks(std::string_view content) {
    TopicStream stream;
    std::uint16_t flags = help_.system.flags;
    bool compressed = flags == 4 || flags == 8;
    // Flag value 8 means blocks of 2048 bytes; other values use 4096, compressed only for value 4.
    // The last block may be shorter: 10000 bytes make blocks of 4096, 4096 and 1808.
    std::size_t block_size = flags == 8 ? 2048 : 4096;
    for (std::size_t at = 0, block = 0; at < content.size(); at += block_size, ++block) {
      std::string_view raw = content.substr(at, block_size);
      std::string name = "|TOPIC block " + std::to_string(block);
      Cursor cursor(raw, name);
      TopicBlockHeader header;
      header.last_topic_link = cursor.I32();
      header.first_topic_link = cursor.I32();
      header.last_topic_header = cursor.I32();
      help_.blocks.push_back(header);
      // The header reads above must come first: a block under 12 bytes fails there with a
      // ReadError, while substr would throw an exception that ReadHelpFile does not catch.
      std::string_view body = raw.substr(kTopicBlockHeaderSize);
      stream.block_start.push_back(stream.bytes.size());
      if (compressed) {
        Lz77Decoded decoded = Lz77Decode(body, kMaxDecodedBody);
        if (!decoded.ok()) Fail(name + ": " + decoded.error);
        // Reaching the limit is no error in itself, since a body may fill it exactly and be
        // followed by zero padding. A byte other than zero after the consumed part means that more
        // text was to come.
        if (decoded.data.size() == kMaxDecodedBody && decoded.consumed < body.size() &&
            body.find_first_not_of('\0', decoded.consumed) != std::string_view::npos)
          Fail(name + ": decodes to more than " + std::to_string(kMaxDecodedBody) + " bytes");
        stream.bytes += decoded.data;
        stream.block_size.push_back(decoded.data.size());
      } else {
        stream.bytes += body;
        stream.block_size.push_back(body.size());
      }
    }
    return stream;
  }

  // LinkData2 as stored: phrase-compressed when it is shorter than it decodes.
  std::string ExpandPhrases(std::string_view stored, std::size_t decoded_length, std::int32_t position) {
    // Text that did not get shorter was stored as it is. What is longer than decoded_length is
    // returned whole.
    if (stored.size() >= decoded_length) return std::string(stored);
    std::string where = "|TOPIC: the record at " + Hex(static_cast<std::uint32_t>(position));
    if (!help_.File("|Phrases")) Fail(where + " is phrase-compressed, and there is no |Phrases");
    std::string text;
    for (std::size_t i = 0; i < stored.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(stored[i]);
      // Bytes 01 to 0F start a two-byte phrase code, and the others stand for themselves. Zero has
      // to pass through, as it separates the record's strings.
      if (c == 0 || c >= 0x10) {
        text.push_back(static_cast<char>(c));
        continue;
      }
      if (i + 1 >= stored.size()) Fail(where + ": a phrase code is cut short");
      // Since the first byte is at least 1, the code is at least 0x100 and the subtraction cannot
      // wrap. The low bit asks for a space after the phrase: 01 05 is code 0x105, phrase 2 and a
      // space.
      unsigned code = c * 256u + static_cast<unsigned char>(stored[++i]);
      std::size_t index = (code - 0x100) >> 1;
      if (index >= help_.phrases.size())
        Fail(where + ": phrase " + std::to_string(index) + " of " + std::to_string(help_.phrases.size()));
      text += help_.phrases[index];
      if (code & 1) text.push_back(' ');
      // One phrase past the stated length is enough to know that it is wrong. Stopping here bounds
      // the text by the length plus that phrase.
      if (text.size() > decoded_length) break;
    }
    // Counted over all records, because many small ones could together expand too far. A file of 1
    // MiB may expand to 16 + 64 = 80 MiB.
    expanded_ += text.size();
    if (expanded_ > kExpansionLimit + 64 * bytes_.size())
      Fail(where + ": the phrases expand to more text than a help file of this size holds");
    // The text is used even so; the difference is only noted.
    if (text.size() != decoded_length)
      Problem(where + ": its text decodes to " + std::to_string(text.size()) + " bytes, not " +
              std::to_string(decoded_length));
    return text;
  }

  // Follows the chain of links from the first byte after block 0's header. A topic header opens a
  // topic, and the text records after it belong to that topic until the next header.
  void ReadTopics() {
    const InternalFile* file = help_.File("|TOPIC");
    if (!file) Fail("no |TOPIC");
    TopicStream stream = DecodeTopicBlocks(file->content);
    if (stream.block_start.empty()) Fail("|TOPIC is empty");

    std::int32_t position = 12;
    std::size_t last_index = 0;
    bool first = true;
    std::size_t current_block = SIZE_MAX;
    std::uint32_t characters = 0;
    while (position != -1) {
      std::size_t index = stream.Locate(position);
      // Each link must lie further on than the last, which also makes the loop end. The first is
      // exempt because its index 0 equals the starting last_index.
      if (!first && index <= last_index)
        Fail("|TOPIC: the link at " + Hex(static_cast<std::uint32_t>(position)) + " does not come after the one before");
      first = false;
      last_index = index;
      std::string where = "|TOPIC: the link at " + Hex(static_cast<std::uint32_t>(position));
      // The cursor sees everything up to the end of the stream, so a link that crosses into the
      // next block reads without a break.
      Cursor cursor(std::string_view(stream.bytes).substr(index), where);
      TopicLink link;
      link.position = position;
      link.block_size = cursor.I32();
      link.data_len2 = cursor.I32();
      link.prev_block = cursor.I32();
      link.next_block = cursor.I32();
      link.data_len1 = cursor.I32();
      link.record_type = cursor.U8();
      // These checks make both subtractions below non-negative. The cast keeps the comparison
      // signed; against a size_t, a negative DataLen1 would look huge and pass.
      if (link.data_len1 < static_cast<std::int32_t>(kTopicLinkSize) || link.block_size < link.data_len1 ||
          link.data_len2 < 0 || link.data_len2 > kMaxDecodedText)
        Fail(where + ": sizes " + std::to_string(link.block_size) + "/" + std::to_string(link.data_len1) +
             "/" + std::to_string(link.data_len2));
      // With BlockSize 100 and DataLen1 40, LinkData1 has 40 - 21 = 19 bytes and LinkData2 has 60.
      std::string_view data1 = cursor.Bytes(link.data_len1 - kTopicLinkSize);
      std::string_view stored2 = cursor.Bytes(link.block_size - link.data_len1);
      help_.links.push_back(link);

      std::size_t block = static_cast<std::uint32_t>(position) / 0x4000;
      // A topic offset is block * 0x8000 plus the characters of the text records that began
      // earlier in the same block, so the count starts again with each block. After 300 characters
      // in block 2 it is 0x10000 + 0x12C = 0x1012C.
      if (block != current_block) {
        current_block = block;
        characters = 0;
      }
      if (link.record_type == 2) {
        // A header with no text and nothing after it closes the chain. It is recorded apart and is
        // not made a topic.
        if (link.data_len2 == 0 && link.next_block == -1) {
          help_.closing_header = true;
          help_.closing_offset = static_cast<std::uint32_t>(block * 0x8000 + characters);
        } else {
          ReadTopicHeader(link, data1, ExpandPhrases(stored2, link.data_len2, position),
                          static_cast<std::uint32_t>(block * 0x8000 + characters));
        }
      } else if (link.record_type == 0x20 || link.record_type == 0x23) {
        if (help_.topics.empty()) Fail(where + ": a text record before the first topic header");
        StoredTextRecord record = ReadTextRecord(link, data1, ExpandPhrases(stored2, link.data_len2, position), where);
        // Added after the record is read and in full to the block where it begins, even if its
        // bytes run into the next.
        characters += record.topic_length;
        help_.topics.back().records.push_back(std::move(record));
      } else {
        Problem(where + ": record type " + Hex(link.record_type) + " is not read");
      }
      // Also passes over a link of unknown type, because the fields in front of its data are the
      // same.
      position = link.next_block;
    }
  }

  // LinkData1 holds seven 32-bit fields. LinkData2 holds the title and then the macros, each ended
  // by a zero; when it is empty, the topic has neither.
  void ReadTopicHeader(const TopicLink& link, std::string_view data1, const std::string& data2,
                       std::uint32_t offset) {
    Cursor cursor(data1, "|TOPIC: the topic header at " + Hex(static_cast<std::uint32_t>(link.position)));
    StoredTopic topic;
    topic.position = link.position;
    topic.offset = offset;
    topic.block_size = cursor.I32();
    topic.browse_back = cursor.I32();
    topic.browse_forward = cursor.I32();
    topic.number = cursor.I32();
    topic.non_scroll = cursor.I32();
    topic.scroll = cursor.I32();
    topic.next_topic = cursor.I32();
    std::vector<std::string> strings = SplitStrings(data2);
    if (!strings.empty()) {
      topic.title = strings[0];
      topic.macros.assign(strings.begin() + 1, strings.end());
    }
    help_.topics.push_back(std::move(topic));
  }

  // Empty strings in the middle are kept, because ReadParagraph pairs strings with commands by
  // position. A final zero adds none: "a", zero, zero, "b", zero gives "a", "" and "b".
  static std::vector<std::string> SplitStrings(std::string_view data) {
    std::vector<std::string> strings;
    std::size_t at = 0;
    while (at < data.size()) {
      std::size_t end = data.find('\0', at);
      if (end == std::string_view::npos) end = data.size();
      strings.emplace_back(data.substr(at, end - at));
      at = end + 1;
    }
    return strings;
  }

  // The formatting comes from LinkData1 and the strings it applies to from LinkData2. The result
  // is one flat list of pieces in reading order.
  StoredTextRecord ReadTextRecord(const TopicLink& link, std::string_view data1, const std::string& data2,
                            const std::string& where) {
    StoredTextRecord record;
    record.position = link.position;
    record.record_type = link.record_type;
    record.text_length = static_cast<std::uint32_t>(data2.size());
    Cursor cursor(data1, where);
    cursor.CSLong();  // TopicSize
    record.topic_length = cursor.CUShort();
    std::vector<std::string> strings = SplitStrings(data2);
    // Shared by all paragraphs of the record, so the cells of a table row take their strings from
    // one list, each going on where the last stopped.
    std::size_t next_string = 0;
    if (link.record_type == 0x23) {
      // A table row: its columns, then each cell's paragraphs after the
      // column's number, until column -1.
      std::size_t columns = cursor.U8();
      record.table_type = cursor.U8();
      // Only these two types store a minimum width. Reading it for another type would shift all
      // columns by two bytes.
      if (record.table_type == 0 || record.table_type == 2) record.min_table_width = cursor.I16();
      for (std::size_t c = 0; c < columns; ++c) {
        StoredTableColumn column;
        column.width = cursor.I16();
        column.gap = cursor.I16();
        record.columns.push_back(column);
      }
      while (true) {
        std::int16_t column = cursor.I16();
        if (column == -1) break;
        if (column < 0 || static_cast<std::size_t>(column) >= columns)
          Fail(where + ": cell of column " + std::to_string(column) + " in a table of " + std::to_string(columns));
        cursor.U16();  // unknown
        cursor.U8();   // unknown, 0
        // Put in front of the cell's own pieces, so that the flat list shows where each cell
        // begins.
        TextPiece cell;
        cell.kind = TextPiece::Kind::Cell;
        cell.value = column;
        record.pieces.push_back(cell);
        ReadParagraph(cursor, strings, next_string, record, where);
      }
    } else {
      ReadParagraph(cursor, strings, next_string, record, where);
    }
    if (next_string < strings.size())
      Problem(where + ": " + std::to_string(strings.size() - next_string) + " strings are left after the formatting");
    return record;
  }

  // A paragraph info and the formatting after it, to its 0xFF, each command
  // after the string printed before it.
  void ReadParagraph(Cursor& cursor, const std::vector<std::string>& strings, std::size_t& next_string,
                     StoredTextRecord& record, const std::string& where) {
    cursor.U8();   // unknown, 0
    cursor.U8();   // 0x80
    cursor.U16();  // id
    record.paragraph_bits = cursor.U16();
    std::uint16_t bits = record.paragraph_bits;
    // The bits say which fields are present, in this order. A field whose value is not kept must
    // still be read, or everything after it would be misplaced.
    if (bits & 0x0001) cursor.CULong();
    StoredParagraphInfo& info = record.paragraph;
    std::int32_t* spacing[] = {&info.space_before, &info.space_after, &info.line_spacing,
                               &info.left_indent,  &info.right_indent, &info.first_indent};
    // Bits 0x0002 to 0x0040 stand for the six values in the array's order. Bits of 0x0012 mean
    // that space_before (i = 0) and left_indent (i = 3) are stored; the others keep their values.
    for (int i = 0; i < 6; ++i)
      if (bits & (0x0002 << i)) *spacing[i] = cursor.CShort();
    if (bits & 0x0100) {
      cursor.U8();
      cursor.I16();
    }
    if (bits & 0x0200) {
      std::int32_t tabs = cursor.CShort();
      // A count of zero or below gives no tabs.
      for (std::int32_t i = 0; i < tabs; ++i) {
        std::uint32_t position = cursor.CUShort();
        // Bit 0x4000 says that a kind follows, and the low 14 bits are the position: 0x42D0 is
        // position 720 with a kind after it.
        std::uint32_t kind = position & 0x4000 ? cursor.CUShort() : 0;
        info.tabs.push_back({position & 0x3FFF, kind});
      }
    }
    while (true) {
      // Strings and commands alternate, and an empty string takes its turn without making a piece.
      // Strings "See ", "here" and "" with commands E3, 89 and FF give text, jump, text, hotspot
      // end and end. When the strings run out, the commands go on alone.
      if (next_string < strings.size() && !strings[next_string].empty())
        record.pieces.push_back(MakePiece(TextPiece::Kind::Text, 0, strings[next_string]));
      ++next_string;
      if (cursor.AtEnd()) {
        Problem(where + ": the formatting has no end (0xFF)");
        break;
      }
      TextPiece piece = ReadCommand(cursor, record, where);
      bool end = piece.kind == TextPiece::Kind::End;
      record.pieces.push_back(std::move(piece));
      if (end) break;
    }
  }

  // Each case must consume exactly its command's arguments. Nothing marks where the next command
  // starts, which is why an unknown code has to fail and cannot be skipped.
  TextPiece ReadCommand(Cursor& cursor, StoredTextRecord& record, const std::string& where) {
    using Kind = TextPiece::Kind;
    TextPiece piece;
    piece.code = cursor.U8();
    switch (piece.code) {
      case 0x80: piece.kind = Kind::Font; piece.value = cursor.U16(); break;
      case 0x81: piece.kind = Kind::LineBreak; break;
      case 0x82: piece.kind = Kind::ParagraphEnd; break;
      case 0x83: piece.kind = Kind::Tab; break;
      case 0x89: piece.kind = Kind::HotspotEnd; break;
      case 0x8B: piece.kind = Kind::NonBreakingSpace; break;
      case 0x8C: piece.kind = Kind::NonBreakingHyphen; break;
      case 0xFF: piece.kind = Kind::End; break;
      case 0x86: case 0x87: case 0x88: {
        piece.kind = Kind::Picture;
        std::uint8_t type = cursor.U8();
        std::int32_t size = cursor.CSLong();
        // This count stands between the size and the picture's data and is not part of that size.
        if (type == 0x22) record.picture_hotspots += cursor.CUShort();
        if (size < 0) Fail(where + ": a picture of " + std::to_string(size) + " bytes");
        // A cursor of its own for the picture's data: the main one is already past it, however
        // much of the data is read below.
        Cursor data(cursor.Bytes(static_cast<std::size_t>(size)), where + ", picture");
        piece.text = piece.code == 0x86 ? "bmc" : piece.code == 0x87 ? "bml" : "bmr";
        if (type == 3 || type == 0x22) {
          data.I16();
          piece.value = data.I16();
        } else {
          piece.value = -1;  // embedded window or inline data
        }
        break;
      }
      // The stored length covers the whole macro field; the text kept ends at its first zero, if
      // there is one.
      case 0xC8: case 0xCC: {
        piece.kind = Kind::Macro;
        piece.visible = piece.code == 0xC8;
        std::uint16_t length = cursor.U16();
        std::string_view macro = cursor.Bytes(length);
        piece.text = std::string(macro.substr(0, std::min(macro.find('\0'), macro.size())));
        break;
      }
      // In these codes and those of the next case, even means pop-up and odd means jump.
      case 0xE0: case 0xE2: case 0xE6:
        piece.kind = Kind::Popup;
        piece.visible = piece.code != 0xE6;
        piece.value = cursor.I32();
        break;
      case 0xE1: case 0xE3: case 0xE7:
        piece.kind = Kind::Jump;
        piece.visible = piece.code != 0xE7;
        piece.value = cursor.I32();
        break;
      case 0xEA: case 0xEB: case 0xEE: case 0xEF: {
        piece.kind = Kind::ExternalJump;
        piece.visible = piece.code == 0xEA || piece.code == 0xEB;
        // An even code is a pop-up here too: EA is a visible pop-up, EF a jump that is not
        // visible.
        piece.popup = !(piece.code & 1);
        std::uint16_t length = cursor.U16();
        Cursor data(cursor.Bytes(length), where + ", jump");
        piece.target_kind = data.U8();
        piece.value = data.I32();
        if (piece.target_kind == 1) {
          // An index into the windows in the order of |SYSTEM. A number with no window is noted as
          // a problem, and the name stays unset.
          piece.window_number = data.U8();
          if (static_cast<std::size_t>(piece.window_number) < help_.windows.size())
            piece.window = help_.windows[piece.window_number].name;
          else
            Problem(where + ": a jump into window " + std::to_string(piece.window_number) + " of " +
                    std::to_string(help_.windows.size()));
        }
        // For kind 6 the window name is stored before the file name, so these two lines cannot be
        // swapped.
        if (piece.target_kind == 6) piece.window = data.StringZ();
        if (piece.target_kind == 4 || piece.target_kind == 6) piece.file = data.StringZ();
        break;
      }
      default:
        Fail(where + ": unknown formatting command " + Hex(piece.code));
    }
    return piece;
  }

  void ReadContext() {
    if (const InternalFile* file = help_.File("|CONTEXT"))
      help_.context = ReadBTree(file->content, "|CONTEXT", BTreeKeyKind::Int32, 4);
  }

  void ReadMap() {
    const InternalFile* file = help_.File("|CTXOMAP");
    if (!file) return;
    Cursor cursor(file->content, "|CTXOMAP");
    std::uint16_t count = cursor.U16();
    // Bytes beyond the counted entries are numbers a viewer never sees.
    if (file->content.size() != 2 + 8 * std::size_t{count})
      Problem("|CTXOMAP: " + std::to_string(count) + " numbers in " + std::to_string(file->content.size()) +
              " bytes, not " + std::to_string(2 + 8 * std::size_t{count}));
    for (int i = 0; i < count; ++i) {
      StoredMapNumber entry;
      entry.number = cursor.I32();
      entry.offset = cursor.U32();
      help_.map.push_back(entry);
    }
  }

  // The key is a topic offset, compared as unsigned; the data is the title as a zero-terminated
  // string.
  void ReadTitles() {
    if (const InternalFile* file = help_.File("|TTLBTREE"))
      help_.titles = ReadBTree(file->content, "|TTLBTREE", BTreeKeyKind::UInt32, 0);
  }

  void ReadKeywords() {
    const InternalFile* tree_file = help_.File("|KWBTREE");
    if (!tree_file) return;
    // Six bytes of data for each keyword: a 16-bit count and a 32-bit place in |KWDATA.
    help_.keyword_tree = ReadBTree(tree_file->content, "|KWBTREE", BTreeKeyKind::Keyword, 6);
    help_.keywords = KeywordsOf(*help_.keyword_tree, 'K');
    if (const InternalFile* map_file = help_.File("|KWMAP")) {
      Cursor cursor(map_file->content, "|KWMAP");
      std::uint16_t count = cursor.U16();
      for (int i = 0; i < count; ++i) {
        // Read in a statement of its own, because the order in which a call's arguments are
        // evaluated is unspecified and the two fields could come out swapped.
        std::uint32_t number = cursor.U32();
        help_.keyword_map.emplace_back(number, cursor.U16());
      }
    }
  }

  // The keywords of a table's tree, each with its run of |xWDATA.
  std::vector<StoredKeyword> KeywordsOf(const BTree& tree, char letter) {
    std::string tree_name = std::string("|") + letter + "WBTREE", data_name = std::string("|") + letter + "WDATA";
    const InternalFile* data_file = help_.File(data_name);
    if (!data_file) Fail(tree_name + " without " + data_name);
    std::string_view data = data_file->content;
    std::vector<StoredKeyword> keywords;
    std::size_t total = 0;
    for (const BTreeEntry& entry : tree.entries) {
      Cursor fields(entry.data, tree_name + ": " + entry.key);
      std::uint16_t count = fields.U16();
      // Each keyword has its own run of the data file; counts beyond its
      // size are damage (and could make the reader repeat the same offsets
      // for ever).
      total += count;
      // Each topic offset takes four bytes, so 400 bytes of data hold at most 100 across all
      // keywords.
      if (total > data.size() / 4) Fail(tree_name + " counts more topics than " + data_name + " holds");
      std::uint32_t at = fields.U32();
      Cursor offsets(data, data_name + ", keyword '" + entry.key + "'");
      // The place is in bytes: a count of 2 at 8 takes bytes 8 to 15, the third and fourth offsets
      // of the file.
      offsets.Seek(at);
      StoredKeyword keyword;
      keyword.text = entry.key;
      for (int i = 0; i < count; ++i) keyword.offsets.push_back(offsets.U32());
      keywords.push_back(std::move(keyword));
    }
    return keywords;
  }

  // MULTIKEY tables: |xWBTREE for each letter x other than K.
  void ReadLetterKeywords() {
    for (const InternalFile& file : help_.files) {
      // The length is tested first, which makes the indexing and substr valid. K is left to
      // ReadKeywords.
      if (file.name.size() != 8 || file.name[0] != '|' || file.name.substr(2) != "WBTREE" || file.name[1] == 'K') continue;
      char letter = file.name[1];
      BTree tree = ReadBTree(file.content, file.name, BTreeKeyKind::Keyword, 6);
      help_.letter_keywords[letter] = KeywordsOf(tree, letter);
    }
  }

  void ReadPictures() {
    for (const InternalFile& file : help_.files) {
      // With start position 0, rfind tests for the prefix alone and does not search the rest of
      // the name.
      if (file.name.rfind("|bm", 0) != 0) continue;
      Cursor cursor(file.content, file.name);
      StoredPicture picture;
      picture.name = file.name;
      picture.magic = cursor.U16();
      picture.count = cursor.U16();
      // Only the first picture's offset is read, even when the file holds several. For another
      // magic number the picture keeps just its name, magic and count.
      std::uint32_t first = picture.magic == 0x506C && picture.count > 0 ? cursor.U32() : 0;
      // A picture's header is read when there is one to read.
      if (first != 0 && first < file.content.size()) {
        cursor.Seek(first);
        picture.type = cursor.U8();
        picture.packing = cursor.U8();
        if (picture.type == 5 || picture.type == 6) {
          cursor.CULong();  // dots an inch, across
          cursor.CULong();  // and down
          cursor.CUShort();  // planes
          picture.bit_count = cursor.CUShort();
          picture.width = cursor.CULong();
          picture.height = cursor.CULong();
          picture.colours = cursor.CULong();
          // No stated count means the full palette: 4 bits a pixel give 16 colours.
          if (picture.colours == 0 && picture.bit_count <= 8) picture.colours = 1u << picture.bit_count;
          cursor.CULong();  // colours important
          std::uint32_t packed_size = cursor.CULong();
          cursor.CULong();  // hotspots' size
          std::uint32_t pixels_at = cursor.U32();
          // The place of the pixels counts from the picture's own start, not from the start of the
          // file.
          cursor.Seek(first + std::size_t{pixels_at});
          std::string_view packed = cursor.Bytes(packed_size);
          // The pixels are decoded only to learn their size and are not kept. Another packing
          // leaves pixel_bytes as it was.
          if (picture.packing == 0) {
            picture.pixel_bytes = packed.size();
          } else if (picture.packing == 2) {
            Lz77Decoded pixels = Lz77Decode(packed);
            if (!pixels.ok()) Fail(file.name + ": " + pixels.error);
            picture.pixel_bytes = pixels.data.size();
          }
        }
      }
      help_.pictures.push_back(picture);
    }
  }

  std::string_view bytes_;
  HelpFile help_;
  std::uint64_t expanded_ = 0;  // text made from phrases so far
};

}  // namespace

// The first file of that name, matched exactly, or null. The pointer refers into files and lasts
// only while that vector is unchanged.
const InternalFile* HelpFile::File(std::string_view name) const {
  for (const InternalFile& file : files)
    if (file.name == name) return &file;
  return nullptr;
}

// Empty when the file has no |CONTEXT. If a key occurs twice, the later entry wins.
std::map<std::int32_t, std::uint32_t> HelpFile::ContextOffsets() const {
  std::map<std::int32_t, std::uint32_t> result;
  if (!context) return result;
  for (const BTreeEntry& entry : context->entries)
    result[static_cast<std::int32_t>(KeyNumber(entry.key))] = KeyNumber(entry.data);
  return result;
}

// Finds the topic with the greatest offset not above the given one. With topics at 0, 120 and
// 0x8000, offset 150 belongs to the second. An offset before the first topic gives null. It relies
// on topic_index being sorted.
const StoredTopic* HelpFile::TopicAt(std::uint32_t offset) const {
  auto it = std::upper_bound(topic_index.begin(), topic_index.end(), offset,
                             [](std::uint32_t value, const auto& entry) { return value < entry.first; });
  if (it == topic_index.begin()) return nullptr;
  return &topics[std::prev(it)->second];
}

HelpFileRead ReadHelpFile(std::string_view bytes) {
  HelpFileRead result;
  try {
    // Assigned only when the whole read succeeds, so after an error the file stays
    // default-constructed and holds nothing half read.
    result.file = Reader(bytes).Read();
  } catch (const ReadError& error) {
    result.error = error.what();
  }
  return result;
}

// The order the tree's pages are expected to have. Signedness matters for the number keys: FF FF
// FF FF is -1 and comes first as Int32, but last as UInt32.
int CompareKeys(const BTree& tree, std::string_view a, std::string_view b) {
  switch (tree.key_kind) {
    case BTreeKeyKind::String: return CompareBytes(a, b);
    case BTreeKeyKind::Keyword: return CompareKeyword(a, b);
    case BTreeKeyKind::Int32: {
      std::int32_t x = static_cast<std::int32_t>(KeyNumber(a)), y = static_cast<std::int32_t>(KeyNumber(b));
      return x < y ? -1 : x > y ? 1 : 0;
    }
    case BTreeKeyKind::UInt32: {
      std::uint32_t x = KeyNumber(a), y = KeyNumber(b);
      return x < y ? -1 : x > y ? 1 : 0;
    }
  }
  return 0;
}

// Finds a key as a viewer would, trusting the sort order of each page. An entry that is out of
// order, or that the index does not lead to, is not found even if tree.entries holds it. Damage
// met on the way also gives nullopt, the same answer as a missing key.
std::optional<std::string> LookUp(const BTree& tree, std::string_view key) {
  try {
    std::uint16_t page = tree.root_page;
    for (int level = 1; level < tree.levels; ++level) {
      Cursor index(Page(tree, page, "lookup"), "index page");
      index.U16();  // Unused
      std::int16_t count = index.I16();
      std::uint16_t child = index.U16();  // PreviousPage: the leftmost child
      for (int i = 0; i < count; ++i) {
        std::string_view entry_key = ReadKey(index, tree.key_kind);
        std::uint16_t entry_page = index.U16();
        // The child to follow belongs to the last entry not above the key, or is the leftmost if
        // there is none. With leftmost child 0 and entries "D" to 3 and "M" to 5, "A" leads to 0,
        // "F" to 3 and "M" to 5.
        if (CompareKeys(tree, entry_key, key) > 0) break;
        child = entry_page;
      }
      page = child;
    }
    Cursor leaf(Page(tree, page, "lookup"), "leaf page");
    leaf.U16();
    std::int16_t count = leaf.I16();
    // A leaf has two more bytes of header than an index page, because it links to both the
    // previous and the next page.
    leaf.Seek(8);
    for (int i = 0; i < count; ++i) {
      std::string_view entry_key = ReadKey(leaf, tree.key_kind);
      std::string_view data = ReadLeafData(leaf, tree);
      int order = CompareKeys(tree, entry_key, key);
      if (order == 0) return std::string(data);
      // The entries are sorted, so the key cannot come later.
      if (order > 0) break;
    }
  } catch (const ReadError&) {
  }
  return std::nullopt;
}

// Makes a key in stored form for LookUp in a tree with number keys: 1 becomes 01 00 00 00.
// KeyNumber is its inverse.
std::string Int32Key(std::int32_t value) {
  std::uint32_t v = static_cast<std::uint32_t>(value);
  std::string key(4, '\0');
  for (int i = 0; i < 4; ++i) key[i] = static_cast<char>(v >> (8 * i));
  return key;
}

// Also decodes four-byte leaf data such as offsets. Fewer than four bytes give 0, and those beyond
// the fourth are ignored.
std::uint32_t KeyNumber(std::string_view key) {
  if (key.size() < 4) return 0;
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(key[i])) << (8 * i);
  return v;
}
