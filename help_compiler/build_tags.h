// The `*` build-tag footnotes of the topics against [BUILDTAGS] and BUILD=:
// undeclared tags are reported, and the topics the expression rejects are
// left out of the build.
#pragma once

#include <set>
#include <string>

#include "help_compiler/diagnostics.h"
#include "help_compiler/help_model.h"
#include "help_compiler/project.h"

// Decides topic by topic, so that topics can be let go as they are read.
class BuildTagFilter {
 public:
  explicit BuildTagFilter(const Project& project);
  // Whether `topic` is in the build; its undeclared tags are reported.
  bool Keeps(const Topic& topic, Diagnostics& diagnostics) const;

 private:
  const Project& project_;
  std::set<std::string> declared_;  // upper case
};

void SelectBuildTopics(const Project& project, HelpModel& model, Diagnostics& diagnostics);
