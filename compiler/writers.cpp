#include "compiler/writers.h"

#include "compiler/build_outputs.h"
#include "compiler/messages.h"
#include "resources/string_table.h"

bool OutputFile::Create(const std::string& name) {
  name_ = name;
  reported_ = false;
  gathered_newlines_ = 0;
  const std::string* temp_path;
  if (!StageOutput(name, temp_path)) return false;
  return temp_path ? text_.CreateAt(*temp_path) : text_.Create(name);
}

bool OutputFile::Append(const std::string& name) {
  name_ = name;
  reported_ = false;
  gathered_newlines_ = 0;
  const std::string* temp_path;
  if (!StageOutput(name, temp_path)) return false;
  return temp_path ? text_.AppendAt(*temp_path) : text_.Append(name);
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

TopicOutput::TopicOutput() : OutputFile(IDS_OUTPUT_WRITE) { SetWriteBehind(true); }
HeaderOutput::HeaderOutput() : OutputFile(IDS_HEADER_WRITE) {}
ProjectOutput::ProjectOutput() : OutputFile(IDS_HPJ_WRITE) {}
