// Builds a help file from topics handed over while the topic files are
// read: each topic is held to the build tags, its pictures are stored, what
// the files after |TOPIC need of it is kept apart, and it is laid out and
// freed at once, so that the topics are never held all together. The
// messages are those of a build that reads every file first, in its order:
// the build tags', the names', the pictures', then the rest.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "help_compiler/build_tags.h"
#include "help_compiler/diagnostics.h"
#include "help_compiler/help_container.h"
#include "help_compiler/help_model.h"
#include "help_compiler/picture_store.h"
#include "help_compiler/project.h"
#include "help_compiler/topic_facts.h"
#include "help_compiler/topic_layout.h"

class HelpFileBuilder {
 public:
  // Without phrases (COMPRESS=HIGH chooses them from all the text first).
  // `topic_bytes`: about the size of the topic files, room set aside for
  // raw blocks.
  HelpFileBuilder(const Project& project, std::size_t topic_bytes);

  // Takes the topics of `model`, leaving its faces.
  void Take(HelpModel& model);

  // The help file, once every topic file has been read without an error;
  // empty when an error stopped it (reported to `diagnostics`).
  HelpFileImage Finish(const std::vector<FontFace>& faces, Diagnostics& diagnostics);

 private:
  const Project& project_;
  std::vector<std::string> windows_;
  BuildTagFilter tags_;
  PictureCollector pictures_;
  TopicFacts facts_;
  Diagnostics tag_messages_;
  Diagnostics picture_messages_;
  TopicLayoutBuilder layout_;
};
