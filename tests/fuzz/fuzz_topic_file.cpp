// libFuzzer target: the topic-file reader on arbitrary topic files, and the
// rest of the compiler on what it reads.
//
// Promises: a file the reader accepts (no error) becomes a help file, unless
// the writer reports an error; that help file reads back with no problem the
// checks find (but the jumps to no topic that the compiler warned of), with
// as many topics as the model had; every message names a topic the file has
// (or none).
#include <cstdint>
#include <string>
#include <string_view>

#include "help_compiler/diagnostics.h"
#include "help_compiler/help_file_check.h"
#include "help_compiler/help_file_reader.h"
#include "help_compiler/help_file_writer.h"
#include "help_compiler/help_model.h"
#include "help_compiler/project.h"
#include "help_compiler/topic_file_reader.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rtf(reinterpret_cast<const char*>(data), size);
  HelpModel model;
  Diagnostics diagnostics;
  bool read = ReadTopicFileText(rtf, "GUIDE.RTF", model, diagnostics);
  Check(read == (diagnostics.ErrorCount() == 0), "the reader fails exactly when it reports an error");
  // Topics are counted by \page (empty ones too), so no message may name
  // a topic beyond one more than the \page words of the file.
  int pages = 0;
  for (std::size_t at = rtf.find("\\page"); at != std::string_view::npos; at = rtf.find("\\page", at + 1)) ++pages;
  for (const Message& message : diagnostics.Messages())
    Check(message.place.topic >= 0 && message.place.topic <= pages + 1, "a message names a topic of the file");
  if (!read) return 0;

  Project project;
  project.name = "GUIDE.HPJ";
  project.windows.push_back({"note", "Note", 1, 2, 300, 200, std::nullopt, std::nullopt, std::nullopt, 3});
  std::string bytes = BuildHelpFile(project, model, diagnostics);
  if (diagnostics.ErrorCount() > 0) return 0;
  Check(!bytes.empty(), "a build without errors gives a help file");
  HelpFileRead back = ReadHelpFile(bytes);
  if (!back.file) std::fprintf(stderr, "%s\n", back.error.c_str());
  Check(back.file.has_value(), "the help file reads back");
  bool unresolved = false;
  for (const Message& message : diagnostics.Messages()) unresolved |= message.number == 4113;
  std::vector<std::string> problems;
  for (std::string& problem : CheckHelpFile(*back.file))
    if (!unresolved || problem.find("which |CONTEXT lacks") == std::string::npos) problems.push_back(problem);
  for (const std::string& problem : problems) std::fprintf(stderr, "%s\n", problem.c_str());
  Check(problems.empty(), "the help file passes the checks");
  Check(back.file->topics.size() == model.topics.size(), "every topic is in the help file");
  return 0;
}
