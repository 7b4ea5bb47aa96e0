#include "compiler/topic_file.h"


#include "compiler/fragments.h"
#include "compiler/messages.h"
#include "compiler/metascript.h"
#include "resources/string_table.h"

namespace {

constexpr std::string_view kPrologue[] = {
    "{\\rtf1\\ansi \\deff2\n",
    "{\\fonttbl\n",
    "{\\f0\\froman Times New Roman;}\n",
    "{\\f1\\fdecor Courier New;}\n",
    "{\\f2\\fswiss Arial;}\n",
    "}\n",
    "{\\colortbl;\n",
    // Colours 1 to 16, the numbers that .CFORE takes; colour 0 is the default.
    "\\red000\\green000\\blue000;\n",
    "\\red128\\green128\\blue128;\n",
    "\\red175\\green175\\blue175;\n",
    "\\red255\\green000\\blue000;\n",
    "\\red128\\green000\\blue000;\n",
    "\\red000\\green255\\blue000;\n",
    "\\red000\\green128\\blue000;\n",
    "\\red000\\green000\\blue255;\n",
    "\\red000\\green000\\blue128;\n",
    "\\red255\\green255\\blue000;\n",
    "\\red128\\green128\\blue000;\n",
    "\\red000\\green255\\blue255;\n",
    "\\red000\\green128\\blue128;\n",
    "\\red255\\green000\\blue255;\n",
    "\\red128\\green000\\blue128;\n",
    "\\red255\\green255\\blue255;}\n",
    "{\\v Compiled with Quillmark 2.5}\n",
    "{\\v Quillmark turns metascripts into help compiler input}\n",
    "{\\v Written by the Quillmark developers}\n",
    "{\\v Free to use, change and share}\n",
};

constexpr std::string_view kClosingTopic[] = {
    "\n\n#{\\footnote CREATE}\n",
    "${\\footnote Created with Quillmark v3.1}\n",
    "K{\\footnote Quillmark v3.1}\n",
    "\\par\n",
    "\\fs24\n",
    "\\qc\n",
    "{\\b  This Help file was created with} \\par\n",
    "\\par\n",
    "\\fs48\n",
    "{\\b  Quillmark v3.1} \\par\n",
    "\\par\n",
    "\\fs20\n",
    "{\\b  Written by the Quillmark developers} \\par\n",
    "\\par\n",
    "{\\b  Free to use, change and share} \\par\n",
    "\\par \\par \\par \\par\n",
    "{\\uldb Back To What You Were Doing}\n",
    "{\\v ! Back()}\n",
    "\\par \\pard\n",
    "\\page",
    "\n}",
};

// What the pass knows about the topic being written.
struct TopicState {
  bool InTopic = false;
  bool TopicHasTitle = false;
  std::string TopicName;
};

void WriteRest(OutputFile& out, std::string_view open, const ScriptLine& line,
               std::string_view close) {
  WriteLine(out, open);
  WriteLine(out, line.Rest());
  WriteLine(out, close);
}

void StartTopic(OutputFile& out, ScriptLine& line, TopicState& topic) {
  if (topic.InTopic) WriteLine(out, "\\page\n");
  topic.InTopic = true;
  topic.TopicHasTitle = false;
  topic.TopicName = line.NextToken();
  WriteLine(out, "#{\\footnote ");
  WriteLine(out, topic.TopicName);
  WriteLine(out, "}\n");
}

void WriteText(OutputFile& out, const ScriptLine& line, TopicState& topic) {
  if (!topic.TopicHasTitle) {
    CreateTitle(out, topic.TopicName);
    topic.TopicHasTitle = true;
  }
  WriteLine(out, line.NextLine);
}

// Acts on the line when its command word is one of the pass's commands.
// False for a line that is topic text.
bool Dispatch(OutputFile& out, ScriptLine& line, TopicState& topic) {
  const std::string& word = line.FirstToken;
  if (word == ".LINK") WriteHotspot(out, line, CreateLink);
  else if (word == ".POP") WriteHotspot(out, line, CreatePopLink);
  else if (word == ".TOPIC") StartTopic(out, line, topic);
  else if (word == ".TITLE") {
    topic.TopicHasTitle = true;
    WriteRest(out, "${\\footnote ", line, "}\n");
  }
  else if (word == ".UL") WriteRest(out, "{\\ul ", line, "}");
  else if (word == ".ULBOLD") WriteRest(out, " {\\ul\\b ", line, "} ");
  else if (word == ".ULITALIC") WriteRest(out, " {\\ul\\i ", line, "} ");
  else if (word == ".ULBOLDITAL") WriteRest(out, " {\\ul\\b\\i ", line, "} ");
  else if (word == ".KEYWORD") WriteRest(out, "K{\\footnote ;", line, "}\n");
  else if (word == ".BOLD") WriteItems(out, line, CreateBold);
  else if (word == ".ITALIC") WriteItems(out, line, CreateItalic);
  else if (word == ".BOLDITAL") WriteItems(out, line, CreateBoldItalic);
  else if (word == ".BROWSE") WriteItems(out, line, CreateBrowse);
  else if (word == ".FONTSIZE") WriteFontSize(out, line);
  else if (word == ".CFORE") WriteColour(out, line);
  else if (word == ".BMLINK") WriteHotspot(out, line, CreateBMLink);
  else if (word == ".BITMAP") WriteItems(out, line, CreateBitmap);
  else if (word == ".LBITMAP") WriteItems(out, line, CreateBitmapLeft);
  else if (word == ".RBITMAP") WriteItems(out, line, CreateBitmapRight);
  else if (word == ".MACROLINK") WriteHotspot(out, line, CreateMacroLink);
  else if (word == ".TMACRO") WriteItems(out, line, CreateTopicMacro);
  // The project file's commands belong to other passes: nothing is written.
  else if (word == ".HPJOPT" || word == ".HPJFILES" || word == ".HPJBITMAP" ||
           word == ".HPJCONFIG" || word == ".HPJBAGGAGE" || word == ".HPJMAP" ||
           word == ".HPJWIN" || word == ".HPJBTAG" || word == ".HPJALIAS") {}
  else return false;
  return true;
}

void HandleLine(OutputFile& out, ScriptLine& line, TopicState& topic) {
  if (line.NextLine == "\n") {
    WriteLine(out, "\\par\n");
  } else if (line.FirstToken.empty() || line.FirstToken[0] != '.' ||
             !Dispatch(out, line, topic)) {
    WriteText(out, line, topic);
  }
}

}  // namespace

void CreateTitle(OutputFile& OutFile, std::string_view Title) {
  WriteLine(OutFile, "${\\footnote ");
  WriteLine(OutFile, Title);
  WriteLine(OutFile, "}\n");
}

int CreateHelpFromMetascript(const std::string& InFilename, const std::string& OutFilename) {
  ScriptReader reader;
  if (!reader.Open(InFilename)) {
    ReportError(IDS_SCRIPT_OPEN, InFilename);
    return 0;
  }
  TopicOutput out;
  if (!out.Create(OutFilename)) {
    ReportError(IDS_OUTPUT_CREATE, OutFilename);
    return 0;
  }
  for (std::string_view text : kPrologue) WriteLine(out, text);

  TopicState topic;
  ScriptLine line;
  while (!out.failed() && reader.Next(line)) HandleLine(out, line, topic);
  if (reader.failed() || out.failed()) {
    out.Close();
    return 0;
  }

  if (topic.InTopic) WriteLine(out, "\\page");
  for (std::string_view text : kClosingTopic) WriteLine(out, text);
  return out.Close() ? -1 : 0;
}
