// `quillmark dump FILE.HLP`: a help file as text, for people and for tests:
// the internal files, the |SYSTEM records, the phrases and fonts, each topic
// with its title, macros, browse links, context hashes, [MAP] numbers,
// keywords and text (fonts and hotspots marked), and the problems that the
// format's checks find.
#pragma once

#include <iosfwd>
#include <string>

#include "help_compiler/help_file_reader.h"

// Writes `help` as text to `out`.
void DumpHelpFile(const HelpFile& help, std::ostream& out);

// One topic's text: paragraphs on lines of their own, "[f3]" where font 3 is
// chosen, "[jump 053D9A5C]" ... "[/]" around a hotspot ("[popup ...]",
// "[macro ...]", "[jump 053D9A5C@other.hlp>win]", ">#1" for the second
// WINDOW record), "[br]" a line break, "[tab]", "[~]" a non-breaking space,
// "[-]" a non-breaking hyphen, "[bmc 2]" a picture.
std::string TopicText(const StoredTopic& topic);

// Reads, dumps to `out` and checks the file at `path`; messages go to `err`.
// Returns the exit status: 0 for a sound file, 1 for one that could not be
// read or breaks the format's rules.
int RunDump(const std::string& path, std::ostream& out, std::ostream& err);
