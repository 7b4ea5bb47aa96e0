// FORCEFONT and MAPFONTSIZE: the project's changes to the fonts the topic
// files chose, applied to |FONT as it is written.
#pragma once

#include <vector>

#include "help_compiler/project.h"
#include "help_compiler/topic_layout.h"

// FORCEFONT=face: every face becomes that one.
std::vector<FontFace> ForcedFaces(const Project& project, std::vector<FontFace> faces);

// MAPFONTSIZE=from[-to]:size: a font of from..to points becomes size points;
// the first line that covers a size applies.
std::vector<FontDescriptor> MappedFontSizes(const Project& project, std::vector<FontDescriptor> fonts);
