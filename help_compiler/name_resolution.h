// Names that must lead to topics: context strings and [ALIAS] names, the
// jumps and pop-ups of the text, CONTENTS, [MAP] numbers, and the browse
// sequences. Reports what is invalid, repeated, in conflict or unresolved.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "help_compiler/diagnostics.h"
#include "help_compiler/help_model.h"
#include "help_compiler/project.h"
#include "help_compiler/topic_facts.h"
#include "help_compiler/topic_layout.h"

struct ResolvedContext {
  std::int32_t hash = 0;
  int topic = 0;
};

struct ResolvedMapNumber {
  std::int32_t number = 0;
  int topic = 0;
};

struct Resolution {
  std::vector<ResolvedContext> contexts;  // context strings, then aliases
  int contents_topic = 0;                 // the first topic when CONTENTS does not resolve
  std::vector<ResolvedMapNumber> map;     // [MAP] entries that resolve, in order
  BrowseLinks browse;
};

Resolution ResolveNames(const Project& project, const TopicFacts& facts, Diagnostics& diagnostics);
// The same without the browse sequences (`browse` left empty), which
// BrowseSequences links on its own, giving no messages.
Resolution ResolveNamesButBrowse(const Project& project, const TopicFacts& facts, Diagnostics& diagnostics);
BrowseLinks BrowseSequences(const TopicFacts& facts);

// ResolveNamesButBrowse of `facts` as its topics come: as each part of
// them comes, its context strings are defined and its jumps looked up, so
// that Finish, once `facts` holds every topic, is left with what only every
// topic settles. The messages and the resolution are the same.
class NameResolver {
 public:
  NameResolver(const Project& project, const TopicFacts& facts, int warning_level);
  ~NameResolver();
  NameResolver(const NameResolver&) = delete;
  NameResolver& operator=(const NameResolver&) = delete;

  // The facts of the next topics, from the topic `first` on (the same as
  // `facts` holds or will hold there).
  void TopicsAdded(const TopicFacts& topics, std::size_t first);
  // Adds the messages to `diagnostics`.
  Resolution Finish(Diagnostics& diagnostics);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
// The same for the facts of `model`'s topics.
Resolution ResolveNames(const Project& project, const HelpModel& model, Diagnostics& diagnostics);
