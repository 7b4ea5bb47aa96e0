// The layout of |TOPIC: every topic as a topic header and one text record a
// paragraph, the records in 4 KB blocks, their TOPICPOS and each topic's
// TOPICOFFSET, and the font descriptors the text selects.
//
// Blocks are laid out in their decoded form; the writer stores each one as it
// is or compressed, independently of the others.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "help_compiler/diagnostics.h"
#include "help_compiler/help_container.h"
#include "help_compiler/help_model.h"
#include "help_compiler/picture_store.h"

// One |FONT descriptor: a combination of face and character formatting.
struct FontDescriptor {
  CharacterFormat format;  // without hotspot underlines
  int family = 0;
  bool operator==(const FontDescriptor&) const = default;
  auto operator<=>(const FontDescriptor&) const = default;
};

// How the blocks' bodies are stored: as they are (Flags 0), or LZ77 (Flags
// 4), each block's code on its own. With Lz77 the bytes that depend on
// where records land (the links) stay literals in the codes; with
// Lz77Exact, for a small layout held whole (kMostExactBlocks), the blocks
// are cut again over their final bytes until the links they give are those
// they were cut with, so that the codes copy the links too; where the
// rounds do not settle, or for a larger layout, the same as Lz77.
enum class TopicBlockCoding { Raw, Lz77, Lz77Exact };

// The most blocks a layout has for Lz77Exact to be tried: beyond, the
// rounds seldom settle, and a block more or less weighs little.
constexpr std::size_t kMostExactBlocks = 16;

struct TopicBlock {
  std::int32_t last_topic_link = -1;    // TOPICPOS, previous block's last link
  std::int32_t first_topic_link = -1;   // TOPICPOS of the first link starting here
  std::int32_t last_topic_header = 0;   // TOPICPOS of the header in force here
  std::size_t start = 0;                // its body: TopicLayout::stream [start, end)
  std::size_t end = 0;
  std::string code;                     // the body's LZ77 code (LZ77 blocks only)
};

struct TopicLayout {
  TopicBlockCoding coding = TopicBlockCoding::Raw;
  std::string stream;  // the blocks' bodies, decoded, one after the other
  std::vector<TopicBlock> blocks;
  // Raw blocks handed to a TopicBlockSink as they were made (then `stream`
  // and `blocks` are empty).
  std::size_t blocks_given = 0;
  std::vector<std::uint32_t> topic_offsets;    // TOPICOFFSET of each topic
  std::vector<std::uint32_t> topic_positions;  // TOPICPOS of each topic's header
  std::vector<FontDescriptor> fonts;
};

// Topics of a browse sequence: each topic's neighbours, -1 for none.
struct BrowseLinks {
  std::vector<int> previous;
  std::vector<int> next;
};

constexpr std::size_t kTopicBlockSize = 4096;
constexpr std::size_t kTopicBlockHeader = 12;
constexpr std::size_t kRawBlockCapacity = kTopicBlockSize - kTopicBlockHeader;
constexpr std::size_t kMaxDecodedBlock = 16384;  // what an LZ77 block may decode to

class PhraseEncoder;

// `browse` has one entry per topic (or is empty: no sequences). Pictures
// are placed by their numbers in `pictures`; those it lacks (or all, without
// it) are left out. Runs of topics are laid out, and LZ77 blocks cut by the
// size of their code, on up to `threads` threads (0: as many as suit the
// machine); the bytes are the same with any number.
// With `phrases`, titles, macros and text are stored phrase-coded.
TopicLayout LayOutTopics(const HelpModel& model, const BrowseLinks& browse, Diagnostics& diagnostics,
                         TopicBlockCoding coding = TopicBlockCoding::Raw, std::size_t threads = 0,
                         const PhraseEncoder* phrases = nullptr,
                         const std::vector<std::string>* windows = nullptr,
                         const PictureStore* pictures = nullptr);

// A value of |TOPIC's, four bytes at `at` from its start.
struct TopicPatch {
  std::uint32_t at = 0;
  std::uint32_t value = 0;
};

// Raw blocks given at once, each its header, its body and zeros to
// kTopicBlockSize: the bodies stand in `stream` (the layout's, handed
// over, not copied), the headers one after the other in `headers`.
struct GivenBlocks {
  struct Body {
    std::size_t at = 0;  // in `stream`
    std::size_t size = 0;
  };
  std::string stream;
  std::string headers;  // kTopicBlockHeader bytes a block
  std::vector<Body> bodies;
};

// Takes raw |TOPIC blocks as soon as their bytes are final, so that the
// layout need not hold them: whole blocks, in order; at the end the bytes
// that only every topic gives (the browse neighbours), as patches of the
// blocks given.
class TopicBlockSink {
 public:
  virtual ~TopicBlockSink() = default;
  // The blocks from the `first` on, one after the other.
  virtual void Blocks(std::size_t first, GivenBlocks blocks) = 0;
  // Every block was given, `count` in all.
  virtual void Finish(std::size_t count, const std::vector<TopicPatch>& patches) = 0;
};

struct TopicLayoutOptions {
  TopicBlockCoding coding = TopicBlockCoding::Raw;
  std::size_t threads = 0;  // 0: as many as suit the machine
  const PhraseEncoder* phrases = nullptr;  // titles, macros and text phrase-coded
  const std::vector<std::string>* windows = nullptr;  // the WINDOW records' names
  // LZ77 blocks: keep the stream of bodies beside their codes (else each
  // piece of it is let go once its blocks are cut).
  bool keep_stream = false;
  // Raw blocks: room for the stream set aside at once, about the size it
  // will have (address space only, until it is filled).
  std::size_t expected_size = 0;
  // Raw blocks: given to `sink` as they are made, and not kept.
  TopicBlockSink* sink = nullptr;
};

// Lays out topics as they come, in order: runs of them on up to
// `threads` threads, joined as they are done (the caller waits when more
// are under way than the threads can take), and LZ77 blocks cut as soon as
// a piece of the stream is complete. The bytes are the same however the
// topics come and with any number of threads.
class TopicLayoutBuilder {
 public:
  explicit TopicLayoutBuilder(const TopicLayoutOptions& options);
  ~TopicLayoutBuilder();
  TopicLayoutBuilder(const TopicLayoutBuilder&) = delete;
  TopicLayoutBuilder& operator=(const TopicLayoutBuilder&) = delete;

  // The next topics, each freed once laid out. `faces`: the model's faces
  // so far; `pictures`: the numbers of the pictures they place.
  void Add(std::vector<Topic>&& topics, const std::vector<FontFace>& faces,
           std::shared_ptr<const PictureStore> pictures);
  // Every topic of `model`, which must stay as it is until Finish.
  void Add(const HelpModel& model, const PictureStore* pictures);

  // Once every topic is added: the runs under way joined and the last
  // blocks cut (given to the sink), all that needs no browse sequence, so
  // that those may be linked meanwhile. Finish closes it if need be.
  void Close(const std::vector<FontFace>& faces);
  // The layout of every topic added; `browse` has an entry per topic (or
  // is empty).
  TopicLayout Finish(const BrowseLinks& browse, const std::vector<FontFace>& faces);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

// |TOPIC's content: every block 4096 bytes, the last one padded too so that
// a reader may copy whole blocks.
std::string TopicFile(const TopicLayout& layout);

// The same, for a layout of raw blocks.
std::string UncompressedTopicFile(const TopicLayout& layout);

// |TOPIC as the pieces it is written from, the same bytes as TopicFile:
// the blocks' headers, their bodies (raw blocks: the layout's stream; LZ77
// blocks: their codes; both taken from the layout) and their padding.
PiecedFile TopicPieces(TopicLayout& layout);
