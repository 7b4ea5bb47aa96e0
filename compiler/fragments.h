// The formatting and hotspot commands of the topic file: each reads its
// arguments from the line and writes a short RTF fragment, one writer call
// per piece. Nothing is escaped: what the author wrote reaches the file.
// Their arguments are pieces of one metascript line: they hold no newline
// but perhaps as their last character.
#pragma once

#include <string_view>

#include "compiler/metascript.h"
#include "compiler/writers.h"

// Item emitters: one call per ';'-separated item.
void CreateBold(OutputFile& OutFile, std::string_view Bold);
void CreateItalic(OutputFile& OutFile, std::string_view Italic);
void CreateBoldItalic(OutputFile& OutFile, std::string_view BoldItalic);
void CreateBrowse(OutputFile& OutFile, std::string_view Browse);
void CreateTopicMacro(OutputFile& OutFile, std::string_view TMacro);
void CreateBitmap(OutputFile& OutFile, std::string_view BitmapText);
void CreateBitmapLeft(OutputFile& OutFile, std::string_view BitmapText);
void CreateBitmapRight(OutputFile& OutFile, std::string_view BitmapText);

// Hotspot emitters: the target (a context string, or a macro for
// CreateMacroLink) and the hotspot text.
void CreateLink(OutputFile& OutFile, std::string_view LinkName, std::string_view LinkText);
void CreateBMLink(OutputFile& OutFile, std::string_view BMLinkName, std::string_view BMLinkText);
void CreateMacroLink(OutputFile& OutFile, std::string_view MacroLinkName,
                     std::string_view MacroLinkText);
void CreatePopLink(OutputFile& OutFile, std::string_view PopLinkName,
                   std::string_view PopLinkText);

using ItemEmitter = void (*)(OutputFile&, std::string_view);
using HotspotEmitter = void (*)(OutputFile&, std::string_view, std::string_view);

// The argument forms: every item of the line; the value of .FONTSIZE or
// .CFORE; a hotspot's token and quoted text.
void WriteItems(OutputFile& OutFile, const ScriptLine& line, ItemEmitter emit);
void WriteFontSize(OutputFile& OutFile, const ScriptLine& line);
void WriteColour(OutputFile& OutFile, const ScriptLine& line);
void WriteHotspot(OutputFile& OutFile, const ScriptLine& line, HotspotEmitter emit);

// The leading decimal integer of `token` as "%d" reads it, saturated to a
// 16-bit integer; 0 when there is none.
int LeadingNumber(std::string_view token);
