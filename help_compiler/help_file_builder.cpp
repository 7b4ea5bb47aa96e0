#include "help_compiler/help_file_builder.h"

#include "help_compiler/help_file_writer.h"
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

}  // namespace

HelpFileBuilder::HelpFileBuilder(const Project& project, std::size_t topic_bytes, PhraseUse phrases)
    : project_(project),
      windows_(WindowNames(project)),
      topic_bytes_(topic_bytes),
      phrases_(std::move(phrases)),
      tags_(project),
      pictures_(project) {
  tag_messages_.SetWarningLevel(project.warning_level);
  picture_messages_.SetWarningLevel(project.warning_level);
  if (!phrases_.coded) StartLayout();
}

HelpFileBuilder::~HelpFileBuilder() = default;

void HelpFileBuilder::StartLayout() {
  TopicLayoutOptions options = LayoutOptions(project_, windows_, topic_bytes_);
  if (phrases_.coded) {
    encoder_ = std::make_unique<PhraseEncoder>(phrases_.phrases);
    if (!encoder_->empty()) options.phrases = encoder_.get();
  }
  layout_ = std::make_unique<TopicLayoutBuilder>(options);
}

void HelpFileBuilder::LayOut(std::vector<Topic>&& topics, const std::vector<FontFace>& faces) {
  if (topics.empty()) return;
  auto numbers = std::make_shared<PictureStore>(pictures_.NumbersFor(topics));
  layout_->Add(std::move(topics), faces, std::move(numbers));
}

void HelpFileBuilder::Take(HelpModel& model) {
  std::vector<Topic> kept;
  kept.reserve(model.topics.size());
  for (Topic& topic : model.topics) {
    if (!tags_.Keeps(topic, tag_messages_)) continue;
    facts_.Add(topic);
    pictures_.Add(topic, picture_messages_);
    kept.push_back(std::move(topic));
  }
  model.topics.clear();
  if (!layout_) {
    // Held until they hold the text the phrases are chosen from: the
    // topics after them change nothing of the choice.
    for (Topic& topic : kept) held_.topics.push_back(std::move(topic));
    held_.faces = model.faces;
    if (!HoldsPhraseSample(held_)) return;
    if (!phrases_.given) phrases_.phrases = ChoosePhrases(held_);
    StartLayout();
    kept = std::move(held_.topics);
    held_ = HelpModel();
  }
  LayOut(std::move(kept), model.faces);
}

HelpFileImage HelpFileBuilder::Finish(const std::vector<FontFace>& faces, const Diagnostics& after_tags,
                                      Diagnostics& diagnostics) {
  diagnostics.Add(tag_messages_);
  diagnostics.Add(after_tags);
  if (!layout_) {
    // Too little text to choose phrases from a part of it: chosen from all
    // of it, and the file laid out whole, with and without them.
    held_.faces = faces;
    if (!phrases_.given) phrases_.phrases = ChoosePhrases(held_);
    return BuildHelpFileImage(project_, held_, phrases_.phrases, diagnostics);
  }
  if (facts_.size() == 0) {
    // A help file needs a topic to show: viewers refuse one without.
    diagnostics.Error(project_message::kNoTopics, {},
                      "no topic to build: the topic files hold none, or BUILD= leaves none");
    return {};
  }
  Resolution names = ResolveNames(project_, facts_, diagnostics);
  diagnostics.Add(picture_messages_);
  TopicLayout layout = layout_->Finish(names.browse, faces);
  bool coded = encoder_ && !encoder_->empty();
  return WriteHelpFileImage(project_, faces, facts_, names, pictures_.store(), layout,
                            coded ? phrases_.phrases : std::vector<std::string>(), diagnostics);
}
