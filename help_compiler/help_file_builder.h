// Builds a help file from topics handed over while the topic files are
// read: each topic is held to the build tags, its pictures are stored, what
// the files after |TOPIC need of it is kept apart, and it is laid out and
// freed at once, so that the topics are never held all together. The
// messages are those of a build that reads every file first, in its order:
// the build tags', the names', the pictures', then the rest.
#pragma once

#include <cstddef>
#include <deque>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "help_compiler/build_tags.h"
#include "help_compiler/diagnostics.h"
#include "help_compiler/help_container.h"
#include "help_compiler/help_file_writer.h"
#include "help_compiler/help_model.h"
#include "help_compiler/name_resolution.h"
#include "help_compiler/phrase_table.h"
#include "help_compiler/picture_store.h"
#include "help_compiler/project.h"
#include "help_compiler/topic_facts.h"
#include "help_compiler/topic_layout.h"
#include "platform/os/work_queue.h"

// Phrase compression (COMPRESS=HIGH): with phrases given (an earlier
// build's) or chosen from the first part of the text.
struct PhraseUse {
  bool coded = false;
  bool given = false;
  std::vector<std::string> phrases;  // when given
};

class HelpFileBuilder {
 public:
  // `topic_bytes`: about the size of the topic files, room set aside for
  // raw blocks. With phrases, the topics are held until they hold the text
  // the phrases are chosen from; a project with less text than that is
  // built whole, as BuildHelpFileImage builds it.
  // With `sink`, raw blocks (COMPRESS=0) are given to it as they are made.
  HelpFileBuilder(const Project& project, std::size_t topic_bytes, PhraseUse phrases = {},
                  TopicBlockSink* sink = nullptr);
  ~HelpFileBuilder();

  // Takes the topics of `model`, leaving its faces. What the later stages
  // need of them is gathered on other threads while the next come.
  void Take(HelpModel& model);

  // The help file, once every topic file has been read without an error;
  // empty when an error stopped it (reported to `diagnostics`).
  // `after_tags`: messages that come after those of the build tags;
  // `topic_ready` is told of |TOPIC before the other files are made.
  HelpFileImage Finish(const std::vector<FontFace>& faces, const Diagnostics& after_tags,
                       Diagnostics& diagnostics, const TopicFileReady& topic_ready = {});

  // The phrases the text was coded with (none without phrases).
  const std::vector<std::string>& phrases() const { return phrases_.phrases; }

 private:
  struct Batch;

  void StartLayout();
  // Joins the facts and pictures of the first batch taken, then lays it out
  // (or holds it for the phrase choice).
  void Settle();
  // Hands `topics` to the layout's thread.
  void LayOut(std::vector<Topic>&& topics, const std::vector<FontFace>& faces,
              const std::vector<PictureUse>& pictures);

  const Project& project_;
  std::vector<std::string> windows_;
  std::size_t topic_bytes_;
  PhraseUse phrases_;
  TopicBlockSink* sink_;
  std::size_t batches_under_way_;  // at most, on the layout's and the naming thread
  BuildTagFilter tags_;
  PictureCollector pictures_;
  TopicFacts facts_;  // joined on the naming thread, batch by batch
  std::size_t topics_settled_ = 0;
  NameResolver names_;  // resolves the names of facts_ as they come
  Diagnostics tag_messages_;
  Diagnostics picture_messages_;
  HelpModel held_;  // the topics held for the phrase choice
  std::vector<PictureUse> held_pictures_;
  std::deque<std::unique_ptr<Batch>> batches_;  // taken, not yet settled
  WorkQueue gathering_;  // after batches_: its jobs write to them
  std::unique_ptr<PhraseEncoder> encoder_;
  std::unique_ptr<TopicLayoutBuilder> layout_;  // once topics go to it
  // Lays out the settled batches, in order, while the next are settled
  // (after layout_: its jobs add to it).
  WorkQueue laying_;
  std::deque<std::future<void>> laid_;  // under way
  // Resolves the names of the settled batches, in order (after names_: its
  // jobs report to it).
  WorkQueue naming_;
  std::deque<std::future<void>> naming_done_;  // under way
};
