// Turns the model of topics and the project into the bytes of a help file:
// resolves context strings, aliases, [MAP] numbers and CONTENTS (reporting
// what does not resolve), lays out |TOPIC and writes every internal file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "help_compiler/diagnostics.h"
#include "help_compiler/help_container.h"
#include "help_compiler/help_model.h"
#include "help_compiler/index_files.h"
#include "help_compiler/name_resolution.h"
#include "help_compiler/picture_store.h"
#include "help_compiler/project.h"
#include "help_compiler/topic_facts.h"
#include "help_compiler/topic_layout.h"

// The help file's bytes; empty when an error stopped it (it was reported).
// With COMPRESS=HIGH the phrases are chosen from the model.
std::string BuildHelpFile(const Project& project, const HelpModel& model,
                          Diagnostics& diagnostics);

// The same with the phrases given (a phrase file of an earlier build, or
// those chosen): none means no phrase compression.
std::string BuildHelpFile(const Project& project, const HelpModel& model,
                          const std::vector<std::string>& phrases, Diagnostics& diagnostics);

// The same as the pieces the file is written from (empty when an error
// stopped it).
// With `used`, `phrases` were chosen for this build: in a small file the
// last of them are left out where the rest fill the same blocks of |TOPIC
// (|TOPIC is stored in whole blocks), and the phrases |Phrases holds are
// put in `used` (none when the file is smaller without them). Without it
// the phrases are stored as given, or none.
HelpFileImage BuildHelpFileImage(const Project& project, const HelpModel& model,
                                 const std::vector<std::string>& phrases, Diagnostics& diagnostics,
                                 std::vector<std::string>* used = nullptr);

// Told of |TOPIC as soon as it is made, before the other files: it may
// start writing it, as the image's first file, and keep it while it does.
using TopicFileReady = std::function<void(std::shared_ptr<const PiecedFile> topic)>;

// The files of the help file from its laid-out topics: the pictures' files
// and the layout's blocks are taken from them. `phrases` when the text was
// phrase-coded with them. Empty when an error stopped it. `keywords`: the
// facts' keywords, when they were ordered before.
HelpFileImage WriteHelpFileImage(const Project& project, const std::vector<FontFace>& faces,
                                 const TopicFacts& facts, const Resolution& names, PictureStore& pictures,
                                 TopicLayout& layout, const std::vector<std::string>& phrases,
                                 Diagnostics& diagnostics, const TopicFileReady& topic_ready = {},
                                 const OrderedKeywords* keywords = nullptr);
