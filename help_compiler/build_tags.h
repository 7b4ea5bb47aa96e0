// The `*` build-tag footnotes of the topics against [BUILDTAGS] and BUILD=:
// undeclared tags are reported, and the topics the expression rejects are
// left out of the build.
#pragma once

#include "help_compiler/diagnostics.h"
#include "help_compiler/help_model.h"
#include "help_compiler/project.h"

void SelectBuildTopics(const Project& project, HelpModel& model, Diagnostics& diagnostics);
