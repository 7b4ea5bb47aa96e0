// libFuzzer target: the topic-file reader on arbitrary topic files, and the
// rest of the compiler on what it reads.
//
// Promises: a file the reader accepts (no error) becomes a help file, unless
// the writer reports an error; that help file reads back with no problem the
// checks find (but the jumps to no topic that the compiler warned of), with
// as many topics as the model had; every message names a topic the file has
// (or none); read in small chunks on several threads, the file gives the
// same messages and the same help file as read whole, also with its topics
// laid out as the reader finishes them.
#include <cstdint>
#include <string>
#include <string_view>

#include "help_compiler/build_tags.h"
#include "help_compiler/diagnostics.h"
#include "help_compiler/help_file_builder.h"
#include "help_compiler/help_file_check.h"
#include "help_compiler/help_file_reader.h"
#include "help_compiler/help_file_writer.h"
#include "help_compiler/help_model.h"
#include "help_compiler/project.h"
#include "help_compiler/topic_file_reader.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool SameMessages(const Diagnostics& a, const Diagnostics& b) {
  if (a.Messages().size() != b.Messages().size()) return false;
  for (std::size_t i = 0; i < a.Messages().size(); ++i)
    if (FormatMessage(a.Messages()[i]) != FormatMessage(b.Messages()[i]) ||
        a.Messages()[i].place.source_line != b.Messages()[i].place.source_line)
      return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rtf(reinterpret_cast<const char*>(data), size);
  HelpModel model;
  Diagnostics diagnostics;
  bool read = ReadTopicFileText(rtf, "GUIDE.RTF", model, diagnostics, {std::string_view::npos, 1});
  Check(read == (diagnostics.ErrorCount() == 0), "the reader fails exactly when it reports an error");
  HelpModel chunked;
  Diagnostics chunked_messages;
  Check(ReadTopicFileText(rtf, "GUIDE.RTF", chunked, chunked_messages, {16, 3}) == read,
        "a read in chunks fails as a whole read does");
  Check(SameMessages(diagnostics, chunked_messages), "a read in chunks gives the messages of a whole read");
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
  Diagnostics again;
  Check(BuildHelpFile(project, chunked, again) == bytes, "a read in chunks gives the help file of a whole read");
  // Laid out as the reader finishes them (and held to the build tags, as
  // quillmark hc does), the topics give the file and messages of a whole
  // read that selects the build's topics first.
  Diagnostics whole = chunked_messages;
  SelectBuildTopics(project, chunked, whole);
  std::string selected = BuildHelpFile(project, chunked, whole);
  HelpModel streamed;
  Diagnostics streamed_messages;
  HelpFileBuilder builder(project, 0);
  ReadTopicFileText(rtf, "GUIDE.RTF", streamed, streamed_messages, {16, 3}, {},
                    [&builder](HelpModel& done) { builder.Take(done); });
  Check(builder.Finish(streamed.faces, {}, streamed_messages).Bytes() == selected,
        "topics laid out as they are read give the help file of a whole read");
  Check(SameMessages(streamed_messages, whole), "topics laid out as they are read give the same messages");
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
