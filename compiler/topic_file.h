// The topic file pass: the RTF document with the topics, their footnotes,
// text, hotspots and pictures, and the closing topic CREATE.
#pragma once

#include <string>
#include <string_view>

#include "compiler/topic_line_map.h"
#include "compiler/writers.h"

// Returns -1 when the topic file was written to the end, 0 when the pass
// failed (after showing the failure).
int CreateHelpFromMetascript(const std::string& InFilename, const std::string& OutFilename);

// From the next pass on, the pass notes in `map` which metascript line
// wrote each topic and hotspot (its .TOPIC, .LINK, .POP, .BMLINK or
// .MACROLINK line); null, the default, notes nothing. The map is cleared
// at the start of each pass and belongs to the caller.
void KeepTopicLines(TopicLineMap* map);

// Writes "${\footnote ", Title and "}\n".
void CreateTitle(OutputFile& OutFile, std::string_view Title);
