// A help file built while the topic files are read, each topic laid out and
// freed as soon as the reader finishes it, is the file of a build that reads
// every topic first: the same bytes and the same messages in the same order.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "examples/pictures/bmp_file.h"
#include "help_compiler/build_tags.h"
#include "help_compiler/help_compiler.h"
#include "help_compiler/help_file_builder.h"
#include "help_compiler/help_file_writer.h"
#include "help_compiler/phrase_table.h"
#include "help_compiler/project_file_reader.h"
#include "help_compiler/topic_file_reader.h"
#include "tests/support/test_folder.h"

namespace {

std::string ProjectText(const std::string& compress) {
  return "[OPTIONS]\n"
         "COMPRESS=" + compress + "\n"
         "BUILD=ADVANCED & ~DRAFT\n"
         "CONTENTS=intro\n"
         "[FILES]\n"
         "A.RTF\n"
         "B.RTF\n"
         "[BUILDTAGS]\n"
         "ADVANCED\n"
         "DRAFT\n"
         "[ALIAS]\n"
         "start = intro\n"
         "[MAP]\n"
         "intro 1\n"
         "topic_7 7\n"
         "gone 9\n"
         "[WINDOWS]\n"
         "main = \"Builder\", (0, 0, 1023, 1023), 1, (255, 255, 255), (192, 192, 192)\n"
         "note = \"Note\", (512, 10, 500, 300), , (255, 255, 224)\n";
}

// Build tags (one undeclared), windows, a picture found and one missing,
// a non-scrolling region, a table, jumps that resolve and one that does not.
const char kFirstFile[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\fmodern Courier New;}}\n"
    "\\keepn #{\\footnote intro}${\\footnote Intro}+{\\footnote main:900}Intro title\\par\n"
    "\\pard See {\\uldb Topic two}{\\v topic_2>note}, {\\uldb Other}{\\v other@OTHER.HLP},\n"
    "{\\ul nowhere}{\\v nowhere} and \\{bmc here.bmp\\}\\{bml absent.bmp\\}.\\par\n"
    "\\trowd\\trgaph108\\cellx2000\\cellx4000\\intbl One\\cell {\\f1 Two}\\cell\\row\\pard\n"
    "\\page\n"
    "#{\\footnote tagged}${\\footnote Tagged}*{\\footnote advanced; unknown}K{\\footnote tags}Built.\\par\n"
    "\\page\n"
    "#{\\footnote draft}${\\footnote Draft}*{\\footnote ADVANCED; DRAFT}Not built.\\par\n"
    "}\n";

// Topics enough for many chunks and runs, and for LZ77 pieces: a browse
// sequence that runs against the order of the file, so that a topic's
// neighbours come after it, jumps to topics further on, and the pictures
// of the first file again and again (the missing one told once a file).
std::string SecondFile(int topics) {
  std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}}\n";
  for (int t = 0; t < topics; ++t) {
    std::string n = std::to_string(t);
    rtf += "#{\\footnote topic_" + n + "}${\\footnote Topic " + n + "}K{\\footnote key " +
           std::to_string(t % 17) + ";all}+{\\footnote main:" + std::to_string(800 - t % 800) + "}";
    rtf += "{\\b Topic " + n + "} {\\i of many}: go to {\\uldb the next}{\\v topic_" +
           std::to_string((t + 1) % topics) + "} or \\{bmc here.bmp\\} some text " +
           std::string(static_cast<std::size_t>(200 + t % 300), static_cast<char>('a' + t % 26)) + ".\\par\n";
    if (t % 97 == 5) rtf += "\\{bml absent.bmp\\}";
    rtf += "\\fs" + std::to_string(16 + 2 * (t % 5)) + " A second paragraph " + n + ".\\par\\plain\n\\page\n";
  }
  return rtf + "}\n";
}

std::string Messages(const Diagnostics& diagnostics) {
  std::string text;
  for (const Message& message : diagnostics.Messages()) text += FormatMessage(message) + "\n";
  return text;
}

class HelpFileBuilderTest : public FolderTest {
 protected:
  void SetUp() override {
    Picture picture;
    picture.width = 4;
    picture.height = 2;
    picture.bits = 1;
    picture.palette = {{0, 0, 0}, {255, 255, 255}};
    picture.pixels = {0, 1, 0, 1, 1, 0, 1, 0};
    WriteFile("here.bmp", EncodeBmp(picture, BmpHeader::Windows, BmpPacking::None));
    WriteFile("A.RTF", kFirstFile);
    WriteFile("B.RTF", SecondFile(2500));
  }

  // What the build of P.HPJ gives as `builder` takes the topics in chunks
  // of `chunk` bytes read on `threads` threads.
  static std::pair<std::string, std::string> Built(const Project& project, PhraseUse phrases, std::size_t chunk,
                                                   std::size_t threads) {
    HelpModel read;
    Diagnostics diagnostics;
    HelpFileBuilder builder(project, 0, std::move(phrases));
    for (const ProjectName& file : project.topic_files)
      EXPECT_TRUE(ReadTopicFile(file.path, file.name, read, diagnostics, {chunk, threads},
                                [&](HelpModel& done) { builder.Take(done); }));
    EXPECT_TRUE(read.topics.empty());
    HelpFileImage image = builder.Finish(read.faces, {}, diagnostics);
    return {image.Bytes(), Messages(diagnostics)};
  }
};

TEST_F(HelpFileBuilderTest, TopicsLaidOutAsReadGiveTheFileAndMessagesOfAWholeRead) {
  for (const char* compress : {"0", "MEDIUM"}) {
    SCOPED_TRACE(std::string("COMPRESS=") + compress);
    WriteFile("P.HPJ", Crlf(ProjectText(compress)));
    Project project;
    Diagnostics project_messages;
    ASSERT_TRUE(ReadProjectFile("P.HPJ", project, project_messages)) << Messages(project_messages);

    HelpModel model;
    Diagnostics whole;
    for (const ProjectName& file : project.topic_files)
      ASSERT_TRUE(ReadTopicFile(file.path, file.name, model, whole)) << Messages(whole);
    SelectBuildTopics(project, model, whole);
    std::string expected = BuildHelpFile(project, model, {}, whole);
    ASSERT_FALSE(expected.empty()) << Messages(whole);
    // The fixture says what it is for: every kind of message it is made to give.
    for (const char* told : {"not in [BUILDTAGS]", "unresolved jump", "'absent.bmp' not found", "'gone'"})
      EXPECT_NE(Messages(whole).find(told), std::string::npos) << told;
    // The missing picture, used in both files and many topics, is told
    // once a file.
    std::string all = Messages(whole);
    std::size_t missing = 0;
    for (std::size_t at = all.find("'absent.bmp' not found"); at != std::string::npos;
         at = all.find("'absent.bmp' not found", at + 1))
      ++missing;
    EXPECT_EQ(missing, 2u);

    for (std::size_t chunk : {std::size_t{4096}, std::size_t{1} << 20})
      for (std::size_t threads : {1u, 3u}) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk) + " bytes, " + std::to_string(threads) + " threads");
        auto [bytes, messages] = Built(project, {}, chunk, threads);
        EXPECT_TRUE(bytes == expected);
        EXPECT_EQ(messages, Messages(whole));
      }
  }
}

// With phrases: the topics are held until they hold the text the phrases
// are chosen from, then laid out as they come; below that much text the
// file is built whole. Either way, the file of a whole read.
TEST_F(HelpFileBuilderTest, PhraseCodedTopicsLaidOutAsReadGiveTheFileOfAWholeRead) {
  WriteFile("P.HPJ", Crlf(ProjectText("HIGH")));
  for (int topics : {300, 12000}) {
    SCOPED_TRACE(std::to_string(topics) + " topics");
    WriteFile("B.RTF", SecondFile(topics));
    Project project;
    Diagnostics whole;
    ASSERT_TRUE(ReadProjectFile("P.HPJ", project, whole));
    HelpModel model;
    for (const ProjectName& file : project.topic_files) ASSERT_TRUE(ReadTopicFile(file.path, file.name, model, whole));
    SelectBuildTopics(project, model, whole);
    EXPECT_EQ(HoldsPhraseSample(model), topics > 300);
    std::vector<std::string> phrases = ChoosePhrases(model);
    std::string expected = BuildHelpFile(project, model, whole);  // the phrases chosen, as far as they pay
    ASSERT_FALSE(expected.empty()) << Messages(whole);
    PhraseUse chosen{true, false, {}};
    auto [bytes, messages] = Built(project, chosen, std::size_t{1} << 20, 3);
    EXPECT_TRUE(bytes == expected);
    EXPECT_EQ(messages, Messages(whole));
    // The phrases of an earlier build, given: kept as they are.
    Diagnostics again;
    std::string with_given = BuildHelpFile(project, model, phrases, again);
    PhraseUse given{true, true, phrases};
    EXPECT_TRUE(Built(project, given, std::size_t{1} << 20, 3).first == with_given);
  }
}

// A topic file that turns out broken after many of its topics were laid
// out stops the build: its error alone, no help file, and the layout's
// threads end cleanly.
TEST_F(HelpFileBuilderTest, ATopicFileBrokenAtItsEndStopsABuildUnderWay) {
  for (const char* compress : {"0", "MEDIUM", "HIGH"}) {
    SCOPED_TRACE(std::string("COMPRESS=") + compress);
    WriteFile("P.HPJ", Crlf(ProjectText(compress)));
    std::string broken = SecondFile(3000);
    broken.insert(broken.size() - 2, "{\\b never closed ");
    WriteFile("B.RTF", broken);
    Diagnostics diagnostics;
    HelpCompileOutcome outcome = CompileHelpProject("P.HPJ", diagnostics);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_FALSE(FileExists("P.HLP"));
    ASSERT_EQ(diagnostics.ErrorCount(), 1) << Messages(diagnostics);
    EXPECT_NE(Messages(diagnostics).find("a group is left open"), std::string::npos) << Messages(diagnostics);
  }
}

// With BUILD= leaving no topic, the build tags' messages come before the
// error that there is nothing to build, as in a whole read.
TEST_F(HelpFileBuilderTest, NoTopicLeftIsAnErrorAfterTheBuildTagsMessages) {
  WriteFile("P.HPJ", Crlf("[OPTIONS]\nBUILD=DRAFT\n[BUILDTAGS]\nADVANCED\nDRAFT\n[FILES]\nC.RTF\n"));
  WriteFile("C.RTF", "{\\rtf1 #{\\footnote a}*{\\footnote advanced; unknown}A\\page\n"
                     "#{\\footnote b}*{\\footnote ADVANCED}B\\page\n}\n");
  Project project;
  Diagnostics diagnostics;
  ASSERT_TRUE(ReadProjectFile("P.HPJ", project, diagnostics));
  HelpModel read;
  HelpFileBuilder builder(project, 0);
  ASSERT_TRUE(ReadTopicFile("C.RTF", "C.RTF", read, diagnostics, {}, [&](HelpModel& done) { builder.Take(done); }));
  EXPECT_TRUE(builder.Finish(read.faces, {}, diagnostics).empty());
  std::string messages = Messages(diagnostics);
  std::size_t tag = messages.find("build tag 'UNKNOWN'"), none = messages.find("no topic to build");
  ASSERT_NE(tag, std::string::npos) << messages;
  ASSERT_NE(none, std::string::npos) << messages;
  EXPECT_LT(tag, none);
}

}  // namespace
