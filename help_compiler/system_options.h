// The |SYSTEM records of the [OPTIONS] that need no topic: ICON (the whole
// .ICO file) and CITATION (text the viewer adds to what is copied or
// printed). They follow the other records.
#pragma once

#include <string>

#include "help_compiler/diagnostics.h"
#include "help_compiler/project.h"

std::string OptionSystemRecords(const Project& project, Diagnostics& diagnostics);
