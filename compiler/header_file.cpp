#include "compiler/header_file.h"

#include "compiler/messages.h"
#include "compiler/metascript.h"
#include "compiler/writers.h"
#include "resources/string_table.h"

namespace {

void WriteOpening(OutputFile& out, const std::string& HeaderFilename) {
  WriteHeader(out, "/*******************************************************\n");
  WriteHeader(out, "/*   Header File for Context Sensitive Help\n");
  WriteHeader(out, "/*            ");
  WriteHeader(out, HeaderFilename);
  WriteHeader(out, "\n");
  WriteHeader(out, "/*\n");
  WriteHeader(out, "/*    Created with Quillmark v3.1\n");
  WriteHeader(out, "/*    Free to use, change and share\n");
  WriteHeader(out, "/*******************************************************/\n");
  WriteHeader(out, "\n");
  WriteHeader(out, "\n");
  WriteHeader(out, "#define ");
  WriteHeader(out, "CREATE");
  WriteHeader(out, "\t\t\t");
  WriteHeader(out, "1\n");
}

}  // namespace

int CreateHeaderFromMetascript(const std::string& InFilename, const std::string& HeaderFilename) {
  ScriptReader reader(Command::Topic);
  if (!reader.Open(InFilename)) {
    ReportError(IDS_SCRIPT_OPEN, InFilename);
    return 0;
  }
  HeaderOutput out;
  if (!out.Create(HeaderFilename)) {
    ReportError(IDS_HEADER_CREATE, HeaderFilename);
    return 0;
  }
  WriteOpening(out, HeaderFilename);

  // Wider than the 16 bits of old, so numbers past 32767 go on counting.
  long long define = 1;
  ScriptLine line;
  while (!out.failed() && reader.Next(line)) {
    if (line.command != Command::Topic) continue;
    std::string TopicName = line.NextToken();
    WriteHeader(out, "#define ");
    WriteHeader(out, TopicName);
    // With tab stops every 8 columns the numbers of names up to 15
    // characters line up in one column.
    WriteHeader(out, TopicName.size() > 7 ? "\t\t" : "\t\t\t");
    WriteHeader(out, std::to_string(++define) + "\n");
  }
  bool complete = !reader.failed() && !out.failed();
  return out.Close() && complete ? -1 : 0;
}
