#include "compiler/writers.h"

#include "compiler/messages.h"
#include "resources/string_table.h"

bool OutputFile::Create(const std::string& name) {
  name_ = name;
  reported_ = false;
  return text_.Create(name);
}

bool OutputFile::Append(const std::string& name) {
  name_ = name;
  reported_ = false;
  return text_.Append(name);
}

void OutputFile::Write(std::string_view text) {
  if (reported_ || text.empty()) return;
  if (!text_.Write(text)) Report();
}

bool OutputFile::Close() {
  bool complete = text_.Close();
  if (!complete && !reported_) Report();
  return complete && !reported_;
}

void OutputFile::Report() {
  reported_ = true;
  ReportError(write_error_id_, name_);
}

void WriteLine(OutputFile& OutFile, std::string_view Line) { OutFile.Write(Line); }
void WriteHPJ(OutputFile& HPJFile, std::string_view Line) { HPJFile.Write(Line); }
void WriteHeader(OutputFile& HeaderFile, std::string_view Line) { HeaderFile.Write(Line); }

TopicOutput::TopicOutput() : OutputFile(IDS_OUTPUT_WRITE) {}
HeaderOutput::HeaderOutput() : OutputFile(IDS_HEADER_WRITE) {}
ProjectOutput::ProjectOutput() : OutputFile(IDS_HPJ_WRITE) {}
