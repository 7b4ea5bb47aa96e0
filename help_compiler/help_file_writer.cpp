#include "help_compiler/help_file_writer.h"

#include <future>
#include <map>
#include <memory>

#include "help_compiler/baggage.h"
#include "help_compiler/font_options.h"
#include "help_compiler/help_container.h"
#include "help_compiler/index_files.h"
#include "help_compiler/internal_files.h"
#include "help_compiler/name_resolution.h"
#include "help_compiler/phrase_table.h"
#include "help_compiler/project_messages.h"
#include "help_compiler/picture_store.h"
#include "help_compiler/system_options.h"
#include "help_compiler/topic_layout.h"
#include "help_compiler/topic_messages.h"
#include "platform/os/heap.h"

namespace {

// Below this many bytes of topic stream, a phrase-coded layout is compared
// with one of LZ77 alone; above it the phrases always pay.
constexpr std::size_t kComparedBelow = 2 << 20;
constexpr std::size_t kInternalFileHeader = 9;

HelpFileImage BuildImage(const Project& project, const HelpModel& model,
                         const std::vector<std::string>& phrases, Diagnostics& diagnostics,
                         std::vector<std::string>* used);

}  // namespace

std::string BuildHelpFile(const Project& project, const HelpModel& model, Diagnostics& diagnostics) {
  std::vector<std::string> phrases, used;
  if (project.compression == Compression::High) phrases = ChoosePhrases(model);
  return BuildHelpFileImage(project, model, phrases, diagnostics, &used).Bytes();
}

std::string BuildHelpFile(const Project& project, const HelpModel& model,
                          const std::vector<std::string>& phrases, Diagnostics& diagnostics) {
  return BuildHelpFileImage(project, model, phrases, diagnostics).Bytes();
}

HelpFileImage BuildHelpFileImage(const Project& project, const HelpModel& model,
                                 const std::vector<std::string>& phrases, Diagnostics& diagnostics,
                                 std::vector<std::string>* used) {
  return BuildImage(project, model, phrases, diagnostics, used);
}

namespace {

HelpFileImage BuildImage(const Project& project, const HelpModel& model,
                         const std::vector<std::string>& phrases, Diagnostics& diagnostics,
                         std::vector<std::string>* used) {
  if (model.topics.empty()) {
    // A help file needs a topic to show: viewers refuse one without.
    diagnostics.Error(project_message::kNoTopics, {},
                      "no topic to build: the topic files hold none, or BUILD= leaves none");
    return {};
  }
  // What the names check and the index files read of the topics.
  TopicFacts facts = FactsOf(model);
  Resolution names = ResolveNames(project, facts, diagnostics);
  bool lz77 = project.compression != Compression::None;
  std::vector<std::string> windows;
  for (const WindowDefinition& window : project.windows) windows.push_back(window.name);
  // HIGH asks for the smallest file: its topics, held whole here, are coded
  // with their links.
  TopicBlockCoding coding = !lz77                                       ? TopicBlockCoding::Raw
                            : project.compression == Compression::High ? TopicBlockCoding::Lz77Exact
                                                                       : TopicBlockCoding::Lz77;
  std::vector<std::string> kept = phrases;
  bool coded = !PhraseEncoder(kept).empty();
  PictureStore pictures = StorePictures(project, model, diagnostics);
  auto lay_out = [&](const std::vector<std::string>& with, Diagnostics& messages) {
    PhraseEncoder encoder(with);
    return LayOutTopics(model, names.browse, messages, coding, 0, encoder.empty() ? nullptr : &encoder, &windows,
                        &pictures);
  };
  TopicLayout layout = lay_out(coded ? kept : std::vector<std::string>(), diagnostics);
  if (coded && layout.stream.size() < kComparedBelow) {
    // |TOPIC and |Phrases as they are stored: the blocks whole. Phrases that
    // were chosen here (not given: those of an earlier build are kept as
    // they are) are cut short where the rest pay no more.
    auto stored = [](const TopicLayout& topics, const std::vector<std::string>& with) {
      return topics.blocks.size() * kTopicBlockSize + (with.empty() ? 0 : PhrasesFile(with).size() + kInternalFileHeader);
    };
    std::size_t size = stored(layout, kept);
    // Where the last block has room, the last phrases cost their bytes in
    // |Phrases and save none: they are left out, in halving steps, while
    // the two take fewer bytes. (In a file of more blocks than the links are
    // coded in, a block weighs little and each step is a layout more.)
    bool trimmed = used != nullptr && layout.blocks.size() <= kMostExactBlocks;
    for (std::size_t step = trimmed ? kept.size() / 2 : 0; step > 0; step /= 2) {
      while (step < kept.size()) {
        std::vector<std::string> fewer(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(step));
        Diagnostics again;
        TopicLayout trial = lay_out(fewer, again);
        std::size_t trial_size = stored(trial, fewer);
        if (trial_size >= size) break;
        size = trial_size;
        kept = std::move(fewer);
        layout = std::move(trial);
      }
    }
    // In a small file the phrases may cost more than they save: then it is
    // written with LZ77 alone.
    Diagnostics again;
    TopicLayout plain = lay_out({}, again);
    if (stored(plain, {}) <= size) {
      layout = std::move(plain);
      coded = false;
    }
  }
  if (!coded) kept.clear();
  if (used) *used = kept;
  return WriteHelpFileImage(project, model.faces, facts, names, pictures, layout, kept, diagnostics);
}

}  // namespace

HelpFileImage WriteHelpFileImage(const Project& project, const std::vector<FontFace>& faces,
                                 const TopicFacts& facts, const Resolution& names, PictureStore& pictures,
                                 TopicLayout& layout, const std::vector<std::string>& phrases,
                                 Diagnostics& diagnostics, const TopicFileReady& topic_ready,
                                 const OrderedKeywords* keywords) {
  // Raw blocks are written from the layout's stream as it is, LZ77 ones
  // from their codes: |TOPIC, most of the file, is not copied. It may be
  // written while the other files are made.
  std::map<std::string, std::shared_ptr<const PiecedFile>> pieced;
  auto topic_file = std::make_shared<PiecedFile>(TopicPieces(layout));
  if (layout.blocks_given > 0) {
    // The layout gave its blocks to be written as it made them.
    topic_file->size = layout.blocks_given * kTopicBlockSize;
    topic_file->written_apart = true;
  }
  pieced["|TOPIC"] = topic_file;
  // What the blocks held is in |TOPIC now.
  layout.blocks = std::vector<TopicBlock>();
  if (topic_ready) topic_ready(topic_file);
  // The layout made and freed the runs of records and its other passing
  // pieces, in room the files made here would not all fit into: it goes
  // back to the system, so that the files do not come on top of it
  // (measured at 50 MB, COMPRESS=0, before raw blocks were written as they
  // were made: a peak 5 to 8 MB lower). Raw blocks given away left little.
  if (!topic_file->written_apart) ReturnFreedMemory();
  bool lz77 = project.compression != Compression::None;
  bool coded = !phrases.empty();
  std::map<std::string, std::string> files = BaggageFiles(project, diagnostics);
  std::string option_records = OptionSystemRecords(project, diagnostics);
  if (diagnostics.ErrorCount() > 0) return {};
  if (!FontFileFits(faces.size(), layout.fonts.size())) {
    diagnostics.Error(topic_message::kBeyondLimits, {},
                      "the topic files use " + std::to_string(faces.size()) + " fonts in " +
                          std::to_string(layout.fonts.size()) +
                          " combinations, more than a help file can hold");
    return {};
  }
  std::string phrases_file = coded ? PhrasesFile(phrases) : std::string();

  auto offset_of = [&](int topic) {
    return topic >= 0 && static_cast<std::size_t>(topic) < layout.topic_offsets.size()
               ? layout.topic_offsets[topic]
               : 0u;
  };

  files["|SYSTEM"] = SystemFile(project, offset_of(names.contents_topic), lz77 ? 4 : 0) + option_records;
  files["|FONT"] = FontFile(ForcedFaces(project, faces), MappedFontSizes(project, layout.fonts));
  if (coded) files["|Phrases"] = std::move(phrases_file);
  for (std::size_t n = 0; n < pictures.files.size(); ++n) files["|bm" + std::to_string(n)] = std::move(pictures.files[n]);

  // |CONTEXT is made on a thread of its own while the other index files
  // are made on this one (where the system gives no thread, here, when it
  // is taken).
  std::vector<ContextEntry> contexts;
  contexts.reserve(names.contexts.size());
  for (const ResolvedContext& c : names.contexts) contexts.push_back({c.hash, offset_of(c.topic)});
  std::future<std::string> context_file =
      std::async(std::launch::async | std::launch::deferred, [&contexts] { return ContextFile(std::move(contexts)); });

  // |CTXOMAP counts its numbers in 16 bits.
  if (names.map.size() > 0xFFFF) {
    diagnostics.Error(topic_message::kBeyondLimits, {},
                      "[MAP] gives " + std::to_string(names.map.size()) +
                          " context numbers, more than a help file can hold (65535)");
    return {};
  }
  std::vector<MapNumber> map;
  for (const ResolvedMapNumber& m : names.map) map.push_back({m.number, offset_of(m.topic)});
  files["|CTXOMAP"] = ContextMapFile(map);

  AddIndexFiles(project, facts, layout.topic_offsets, files, keywords);
  files["|CONTEXT"] = context_file.get();
  return HelpFileImage(std::move(files), std::move(pieced));
}
