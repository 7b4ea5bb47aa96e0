#include "help_compiler/help_file_builder.h"

#include <algorithm>
#include <future>

#include "help_compiler/help_file_writer.h"
#include "help_compiler/index_files.h"
#include "help_compiler/name_resolution.h"
#include "help_compiler/project_messages.h"

namespace {

std::vector<std::string> WindowNames(const Project& project) {
  std::vector<std::string> names;
  for (const WindowDefinition& window : project.windows) names.push_back(window.name);
  return names;
}

TopicLayoutOptions LayoutOptions(const Project& project, const std::vector<std::string>& windows,
                                 std::size_t topic_bytes) {
  TopicLayoutOptions options;
  options.coding = project.compression == Compression::None ? TopicBlockCoding::Raw : TopicBlockCoding::Lz77;
  options.windows = &windows;
  // The raw stream is about as large as the topic files; room that is
  // never filled costs address space only.
  options.expected_size = topic_bytes + topic_bytes / 2 + (64 << 10);
  return options;
}

// Threads that gather the facts and pictures of the topics taken: the
// topics come from other threads, so reading them is mostly waiting for
// memory, done best on several at once.
constexpr std::size_t kGatheringThreads = 3;

// Batches handed to the layout's thread (and to the naming thread) and not
// yet done, at most: more hold more topics. Raw blocks given away as they
// are made leave room for four, which keep the reading from waiting on
// those threads (at 50 MB, 3 to 4 ms less; the peak at MEDIUM would come
// near twice the topic file).
std::size_t BatchesUnderWay(const Project& project, const TopicBlockSink* sink) {
  return project.compression == Compression::None && sink != nullptr ? 4 : 2;
}

// Leaves in `uses` (pictures of `topics`) the first use of each picture in
// each topic file: what the later ones would store is stored, what they
// would say is said (once a file), and the layout takes the numbers by
// name. A batch places tens of thousands of pictures of a few names.
void KeepFirstUses(std::vector<PictureUse>& uses, const std::vector<Topic>& topics) {
  std::vector<std::pair<const std::string*, const std::string*>> seen;  // (topic file, key)
  std::size_t kept = 0;
  for (std::size_t u = 0; u < uses.size(); ++u) {
    const std::string& file = topics[uses[u].topic].file;
    bool known = std::any_of(seen.begin(), seen.end(),
                             [&](const auto& s) { return *s.first == file && *s.second == uses[u].key; });
    if (known) continue;
    if (kept != u) uses[kept] = std::move(uses[u]);
    seen.push_back({&file, &uses[kept].key});
    ++kept;
  }
  uses.resize(kept);
}

// Waits for the first of `jobs` to be done.
void WaitForFirst(std::deque<std::future<void>>& jobs) {
  std::future<void> done = std::move(jobs.front());
  jobs.pop_front();
  done.get();
}

}  // namespace

// Topics kept by the build tags, and what a gathering thread found of them.
struct HelpFileBuilder::Batch {
  std::vector<Topic> topics;
  std::vector<FontFace> faces;
  TopicFacts facts;
  std::vector<PictureUse> pictures;
  std::future<void> gathered;
};

HelpFileBuilder::HelpFileBuilder(const Project& project, std::size_t topic_bytes, PhraseUse phrases,
                                 TopicBlockSink* sink)
    : project_(project),
      windows_(WindowNames(project)),
      topic_bytes_(topic_bytes),
      phrases_(std::move(phrases)),
      sink_(sink),
      batches_under_way_(BatchesUnderWay(project, sink)),
      tags_(project),
      pictures_(project),
      names_(project, facts_, project.warning_level),
      gathering_(WorkQueue::SuitableThreads(kGatheringThreads)),
      laying_(1),
      naming_(1) {
  tag_messages_.SetWarningLevel(project.warning_level);
  picture_messages_.SetWarningLevel(project.warning_level);
  if (!phrases_.coded) StartLayout();
}

HelpFileBuilder::~HelpFileBuilder() = default;

void HelpFileBuilder::StartLayout() {
  TopicLayoutOptions options = LayoutOptions(project_, windows_, topic_bytes_);
  options.sink = sink_;
  if (phrases_.coded) {
    encoder_ = std::make_unique<PhraseEncoder>(phrases_.phrases);
    if (!encoder_->empty()) options.phrases = encoder_.get();
  }
  layout_ = std::make_unique<TopicLayoutBuilder>(options);
}

void HelpFileBuilder::LayOut(std::vector<Topic>&& topics, const std::vector<FontFace>& faces,
                             const std::vector<PictureUse>& pictures) {
  if (topics.empty()) return;
  auto numbers = std::make_shared<PictureStore>(pictures_.NumbersFor(pictures));
  auto batch = std::make_shared<std::vector<Topic>>(std::move(topics));
  laid_.push_back(laying_.Submit([this, batch, faces, numbers] { layout_->Add(std::move(*batch), faces, numbers); }));
  while (laid_.size() > batches_under_way_) WaitForFirst(laid_);
}

void HelpFileBuilder::Take(HelpModel& model) {
  auto batch = std::make_unique<Batch>();
  // The topics the build tags leave out are dropped in place: most builds
  // keep every topic, and the batch then takes them without a move each.
  std::size_t kept = 0;
  for (std::size_t t = 0; t < model.topics.size(); ++t) {
    if (!tags_.Keeps(model.topics[t], tag_messages_)) continue;
    if (kept != t) model.topics[kept] = std::move(model.topics[t]);
    ++kept;
  }
  model.topics.resize(kept);
  batch->topics = std::move(model.topics);
  model.topics.clear();
  batch->faces = model.faces;
  Batch* gather = batch.get();
  batch->gathered = gathering_.Submit([gather] {
    for (std::size_t t = 0; t < gather->topics.size(); ++t) {
      gather->facts.Add(gather->topics[t]);
      AddPictureUses(gather->topics[t], static_cast<std::uint32_t>(t), gather->pictures);
    }
    KeepFirstUses(gather->pictures, gather->topics);
  });
  batches_.push_back(std::move(batch));
  // One batch a thread gathered while the first is settled.
  while (batches_.size() > kGatheringThreads) Settle();
}

void HelpFileBuilder::Settle() {
  std::unique_ptr<Batch> batch = std::move(batches_.front());
  batches_.pop_front();
  batch->gathered.get();
  // The names of the batch are resolved on a thread of their own, from the
  // batch's facts, which that thread then joins to facts_ (read once every
  // batch is named).
  auto facts = std::make_shared<const TopicFacts>(std::move(batch->facts));
  std::size_t first = topics_settled_;
  topics_settled_ += facts->size();
  naming_done_.push_back(naming_.Submit([this, facts, first] {
    names_.TopicsAdded(*facts, first);
    facts_.Append(*facts);
  }));
  while (naming_done_.size() > batches_under_way_) WaitForFirst(naming_done_);
  for (const PictureUse& use : batch->pictures) {
    const Topic& topic = batch->topics[use.topic];
    pictures_.Add(topic.file, topic.number, use, picture_messages_);
  }
  std::vector<Topic> kept = std::move(batch->topics);
  std::vector<PictureUse> pictures = std::move(batch->pictures);
  if (!layout_) {
    // Held until they hold the text the phrases are chosen from: the
    // topics after them change nothing of the choice.
    for (Topic& topic : kept) held_.topics.push_back(std::move(topic));
    held_pictures_.insert(held_pictures_.end(), pictures.begin(), pictures.end());
    held_.faces = batch->faces;
    if (!HoldsPhraseSample(held_)) return;
    if (!phrases_.given) phrases_.phrases = ChoosePhrases(held_);
    StartLayout();
    kept = std::move(held_.topics);
    pictures = std::move(held_pictures_);
    held_ = HelpModel();
    held_pictures_.clear();
  }
  LayOut(std::move(kept), batch->faces, pictures);
}

HelpFileImage HelpFileBuilder::Finish(const std::vector<FontFace>& faces, const Diagnostics& after_tags,
                                      Diagnostics& diagnostics, const TopicFileReady& topic_ready) {
  while (!batches_.empty()) Settle();
  diagnostics.Add(tag_messages_);
  diagnostics.Add(after_tags);
  if (!layout_) {
    // Too little text to choose phrases from a part of it: chosen from all
    // of it, and the file laid out whole, with and without them.
    held_.faces = faces;
    if (!phrases_.given) phrases_.phrases = ChoosePhrases(held_);
    if (phrases_.given) return BuildHelpFileImage(project_, held_, phrases_.phrases, diagnostics);
    // The phrases the file holds are those the phrase file keeps.
    std::vector<std::string> used;
    HelpFileImage image = BuildHelpFileImage(project_, held_, phrases_.phrases, diagnostics, &used);
    phrases_.phrases = std::move(used);
    return image;
  }
  if (topics_settled_ == 0) {
    // A help file needs a topic to show: viewers refuse one without.
    diagnostics.Error(project_message::kNoTopics, {},
                      "no topic to build: the topic files hold none, or BUILD= leaves none");
    return {};
  }
  // The names are checked on another thread while the layout is finished:
  // of the names, the layout needs only the browse sequences.
  while (!naming_done_.empty()) WaitForFirst(naming_done_);
  Diagnostics name_messages;
  name_messages.SetWarningLevel(diagnostics.WarningLevel());
  std::future<Resolution> checked = std::async(std::launch::async, [this, &name_messages] {
    return names_.Finish(name_messages);
  });
  // And the keywords are ordered: of the index files, all that needs no
  // topic offset.
  std::future<OrderedKeywords> ordering = std::async(std::launch::async | std::launch::deferred,
                                                     [this] { return OrderKeywords(project_, facts_); });
  // The browse sequences are linked while the layout ends.
  std::future<BrowseLinks> linked = std::async(std::launch::async | std::launch::deferred,
                                               [this] { return BrowseSequences(facts_); });
  while (!laid_.empty()) WaitForFirst(laid_);
  layout_->Close(faces);
  BrowseLinks browse = linked.get();
  TopicLayout layout = layout_->Finish(browse, faces);
  Resolution names = checked.get();
  names.browse = std::move(browse);
  diagnostics.Add(name_messages);
  diagnostics.Add(picture_messages_);
  bool coded = encoder_ && !encoder_->empty();
  OrderedKeywords keywords = ordering.get();
  return WriteHelpFileImage(project_, faces, facts_, names, pictures_.store(), layout,
                            coded ? phrases_.phrases : std::vector<std::string>(), diagnostics, topic_ready,
                            &keywords);
}
