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

// `open` and `close` hold no newline but perhaps as their last character,
// as the rest of the line does.
void WriteRest(OutputFile& out, std::string_view open, const ScriptLine& line,
               std::string_view close) {
  WriteLinePiece(out, open);
  WriteLinePiece(out, line.Rest());
  WriteLinePiece(out, close);
}

void StartTopic(OutputFile& out, ScriptLine& line, TopicState& topic) {
  if (topic.InTopic) WriteLine(out, "\\page\n");
  topic.InTopic = true;
  topic.TopicHasTitle = false;
  topic.TopicName = line.NextWord();
  WriteLine(out, "#{\\footnote ");
  WriteLine(out, topic.TopicName);
  WriteLine(out, "}\n");
}

// A text line or a blank line.
void WriteText(OutputFile& out, std::string_view text, TopicState& topic) {
  if (text == "\n") {
    WriteLine(out, "\\par\n");
    return;
  }
  if (!topic.TopicHasTitle) {
    CreateTitle(out, topic.TopicName);
    topic.TopicHasTitle = true;
  }
  WriteLinePiece(out, text);
}

// Acts on a command line of the pass. The project file's commands belong to
// other passes: the topic file pass knows them and writes nothing.
void Dispatch(OutputFile& out, ScriptLine& line, TopicState& topic) {
  switch (line.command) {
    case Command::Link: WriteHotspot(out, line, CreateLink); break;
    case Command::Pop: WriteHotspot(out, line, CreatePopLink); break;
    case Command::Topic: StartTopic(out, line, topic); break;
    case Command::Title:
      topic.TopicHasTitle = true;
      WriteRest(out, "${\\footnote ", line, "}\n");
      break;
    case Command::Ul: WriteRest(out, "{\\ul ", line, "}"); break;
    case Command::UlBold: WriteRest(out, " {\\ul\\b ", line, "} "); break;
    case Command::UlItalic: WriteRest(out, " {\\ul\\i ", line, "} "); break;
    case Command::UlBoldItal: WriteRest(out, " {\\ul\\b\\i ", line, "} "); break;
    case Command::Keyword: WriteRest(out, "K{\\footnote ;", line, "}\n"); break;
    case Command::Bold: WriteItems(out, line, CreateBold); break;
    case Command::Italic: WriteItems(out, line, CreateItalic); break;
    case Command::BoldItal: WriteItems(out, line, CreateBoldItalic); break;
    case Command::Browse: WriteItems(out, line, CreateBrowse); break;
    case Command::FontSize: WriteFontSize(out, line); break;
    case Command::CFore: WriteColour(out, line); break;
    case Command::BMLink: WriteHotspot(out, line, CreateBMLink); break;
    case Command::Bitmap: WriteItems(out, line, CreateBitmap); break;
    case Command::LBitmap: WriteItems(out, line, CreateBitmapLeft); break;
    case Command::RBitmap: WriteItems(out, line, CreateBitmapRight); break;
    case Command::MacroLink: WriteHotspot(out, line, CreateMacroLink); break;
    case Command::TMacro: WriteItems(out, line, CreateTopicMacro); break;
    case Command::HpjOpt: case Command::HpjFiles: case Command::HpjBitmap:
    case Command::HpjConfig: case Command::HpjBaggage: case Command::HpjMap:
    case Command::HpjWin: case Command::HpjBtag: case Command::HpjAlias:
      break;
    case Command::None: case Command::Include:  // the reader hands on neither
      break;
  }
}

void HandleLine(OutputFile& out, ScriptLine& line, TopicState& topic) {
  if (line.command != Command::None) {
    Dispatch(out, line, topic);
  } else {
    WriteText(out, line.NextLine, topic);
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
  std::string_view text;
  while (!out.failed() && reader.Next(line)) {
    HandleLine(out, line, topic);
    // The plain lines that follow, taken from the buffer as they are.
    while (!out.failed() && reader.NextPlain(text)) WriteText(out, text, topic);
  }
  if (reader.failed() || out.failed()) {
    out.Close();
    return 0;
  }

  if (topic.InTopic) WriteLine(out, "\\page");
  for (std::string_view text : kClosingTopic) WriteLine(out, text);
  return out.Close() ? -1 : 0;
}
