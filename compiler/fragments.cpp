#include "compiler/fragments.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <string>

namespace {

// The item holds no newline: a ';' or a newline ends it.
void Run(OutputFile& out, std::string_view open, std::string_view item, std::string_view close) {
  WriteLine(out, open);
  WriteLinePiece(out, item);
  WriteLine(out, close);
}

// The hotspot text without one space at each end; the leading space, when
// there is one, is written before the hotspot.
std::string_view HotspotCore(OutputFile& out, std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  if (text.front() == ' ') {
    WriteLine(out, " ");
    begin = 1;
  }
  if (text.back() == ' ' && end > begin) --end;
  return text.substr(begin, end - begin);
}

enum class Picture { Never, Always, ByName };

// A picture by name: the last four characters, lower case only.
bool IsPictureName(std::string_view h) {
  return h.ends_with(".bmp") || h.ends_with(".wmf") || h.ends_with(".dib");
}

// Writes a whole hotspot: the visible part, plain or in picture form, the
// hidden part, then the space that follows every hotspot.
void Hotspot(OutputFile& out, std::string_view text, bool double_underline, Picture picture,
             std::string_view hidden_open, std::string_view target) {
  if (text.empty()) return;
  std::string_view h = HotspotCore(out, text);
  bool as_picture = picture == Picture::Always || (picture == Picture::ByName && IsPictureName(h));
  // The hotspot text, the hidden part's opening and the target are pieces
  // of the line: a newline, if any, is the text's last character.
  if (as_picture) {
    if (double_underline) {
      WriteLine(out, "{\\uldb \\{bmc ");
    } else {
      WriteLine(out, "{\\ul \\{bmc ");
    }
    WriteLinePiece(out, h);
    WriteLine(out, "\\}}");
  } else {
    if (double_underline) {
      WriteLine(out, "{\\uldb ");
    } else {
      WriteLine(out, "{\\ul ");
    }
    WriteLinePiece(out, h);
    WriteLine(out, "}");
  }
  WriteLinePiece(out, hidden_open);
  WriteLinePiece(out, target);
  WriteLine(out, "}");
  WriteLine(out, " ");
}

}  // namespace

void CreateBold(OutputFile& OutFile, std::string_view Bold) { Run(OutFile, "{\\b ", Bold, "} "); }
void CreateItalic(OutputFile& OutFile, std::string_view Italic) {
  Run(OutFile, "{\\i ", Italic, "} ");
}
void CreateBoldItalic(OutputFile& OutFile, std::string_view BoldItalic) {
  Run(OutFile, "{\\b\\i ", BoldItalic, "} ");
}
void CreateBrowse(OutputFile& OutFile, std::string_view Browse) {
  Run(OutFile, "+{\\footnote ", Browse, "}\n");
}
void CreateTopicMacro(OutputFile& OutFile, std::string_view TMacro) {
  Run(OutFile, "!{\\footnote ", TMacro, "}\n");
}
void CreateBitmap(OutputFile& OutFile, std::string_view BitmapText) {
  Run(OutFile, "\\{bmc ", BitmapText, "\\}");
}
void CreateBitmapLeft(OutputFile& OutFile, std::string_view BitmapText) {
  Run(OutFile, "\\{bml ", BitmapText, "\\}");
}
void CreateBitmapRight(OutputFile& OutFile, std::string_view BitmapText) {
  Run(OutFile, "\\{bmr ", BitmapText, "\\}");
}

void CreateLink(OutputFile& OutFile, std::string_view LinkName, std::string_view LinkText) {
  Hotspot(OutFile, LinkText, true, Picture::Never, "{\\v ", LinkName);
}
void CreateBMLink(OutputFile& OutFile, std::string_view BMLinkName, std::string_view BMLinkText) {
  Hotspot(OutFile, BMLinkText, true, Picture::Always, "{\\v ", BMLinkName);
}
void CreateMacroLink(OutputFile& OutFile, std::string_view MacroLinkName,
                     std::string_view MacroLinkText) {
  Hotspot(OutFile, MacroLinkText, true, Picture::ByName, "{\\v !", MacroLinkName);
}
void CreatePopLink(OutputFile& OutFile, std::string_view PopLinkName,
                   std::string_view PopLinkText) {
  Hotspot(OutFile, PopLinkText, false, Picture::ByName, "{\\v ", PopLinkName);
}

void WriteItems(OutputFile& OutFile, const ScriptLine& line, ItemEmitter emit) {
  std::string_view item;
  size_t from = line.StartNext;
  for (;;) {
    size_t end = ParseView(line.NextLine, ';', '\n', from, item);
    emit(OutFile, item);
    if (end + 1 >= line.NextLine.size()) break;
    from = end;
  }
}

int LeadingNumber(std::string_view token) {
  size_t i = 0;
  while (i < token.size() && (token[i] == ' ' || (token[i] >= '\t' && token[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < token.size() && (token[i] == '+' || token[i] == '-')) negative = token[i++] == '-';
  constexpr long kMax = std::numeric_limits<std::int16_t>::max();
  long value = 0;
  for (; i < token.size() && token[i] >= '0' && token[i] <= '9'; ++i) {
    value = std::min(value * 10 + (token[i] - '0'), kMax + 1);
  }
  if (negative) value = -value;
  return static_cast<int>(std::clamp(value, -kMax - 1, kMax));
}

namespace {

// Writes "\n\<control><number>\n" in one piece, built without an allocation.
void WriteNumber(OutputFile& OutFile, std::string_view control, int number) {
  char fragment[32] = "\n\\";
  char* end = fragment + 2;
  end = std::copy(control.begin(), control.end(), end);
  end = std::to_chars(end, fragment + sizeof fragment - 1, number).ptr;
  *end++ = '\n';
  WriteLine(OutFile, std::string_view(fragment, static_cast<size_t>(end - fragment)));
}

std::string_view ValueToken(const ScriptLine& line) {
  std::string_view token;
  ParseView(line.NextLine, ' ', '\n', line.StartNext, token);
  return token;
}

}  // namespace

void WriteFontSize(OutputFile& OutFile, const ScriptLine& line) {
  // RTF sizes are in half-points; the double of a 16-bit size fits an int.
  WriteNumber(OutFile, "fs", 2 * LeadingNumber(ValueToken(line)));
}

void WriteColour(OutputFile& OutFile, const ScriptLine& line) {
  WriteNumber(OutFile, "cf", LeadingNumber(ValueToken(line)));
}

void WriteHotspot(OutputFile& OutFile, const ScriptLine& line, HotspotEmitter emit) {
  std::string_view target;
  size_t k = ParseView(line.NextLine, ' ', '\n', line.StartNext, target);
  std::string_view text;  // empty unless read from this line
  ParseView(line.NextLine, '"', '"', k + 1, text);
  emit(OutFile, target, text);
}
