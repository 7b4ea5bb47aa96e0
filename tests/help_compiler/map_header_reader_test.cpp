#include "help_compiler/map_header_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help_compiler/project_file_reader.h"
#include "tests/support/test_folder.h"

namespace {

// Headers included again and again: each inclusion gives the header's
// entries and messages anew, named as that #include names the header and
// checked at that depth, although the header is read only once.
class RepeatedHeaderTest : public FolderTest {
 protected:
  Project Read(const std::string& map_section) {
    WriteFile("t.rtf", "{\\rtf1}");
    WriteFile("P.HPJ", "[FILES]\nt.rtf\n[MAP]\n" + map_section);
    Project project;
    EXPECT_TRUE(ReadProjectFile("P.HPJ", project, diagnostics));
    return project;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const Message& message : diagnostics.Messages()) lines.push_back(FormatMessage(message));
    return lines;
  }
  // Each entry as "context number file:line".
  static std::vector<std::string> Entries(const Project& project) {
    std::vector<std::string> entries;
    for (const MapEntry& entry : project.map)
      entries.push_back(entry.context + " " + std::to_string(entry.number) + " " + entry.file + ":" +
                        std::to_string(entry.line));
    return entries;
  }
  Diagnostics diagnostics;
};

TEST_F(RepeatedHeaderTest, EveryInclusionGivesTheEntriesAndMessagesUnderItsOwnName) {
  WriteFile("one.h",
            "#define first 1\n"
            "broken\n"
            "#include <missing.h>\n"
            "second 0x10 /* open\n");
  Project project = Read(
      "#include <one.h>\n"
      "between 5\n"
      "#include \"ONE.H\"\n"
      "#include <one.h>\n");
  EXPECT_EQ(Entries(project), (std::vector<std::string>{
                                  "first 1 one.h:1", "second 16 one.h:4", "between 5 P.HPJ:5",
                                  "first 1 ONE.H:1", "second 16 ONE.H:4", "first 1 one.h:1",
                                  "second 16 one.h:4"}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Error 2151: one.h, line 2: incomplete line in [MAP]: 'broken' has no number",
                         "Error 1230: one.h, line 3: file 'missing.h' not found",
                         "Error 2030: one.h, line 4: comment not closed by the end of the file",
                         "Error 2151: ONE.H, line 2: incomplete line in [MAP]: 'broken' has no number",
                         "Error 1230: ONE.H, line 3: file 'missing.h' not found",
                         "Error 2030: ONE.H, line 4: comment not closed by the end of the file",
                         "Error 2151: one.h, line 2: incomplete line in [MAP]: 'broken' has no number",
                         "Error 1230: one.h, line 3: file 'missing.h' not found",
                         "Error 2030: one.h, line 4: comment not closed by the end of the file"}));
  // The comment left open in the header does not run on into [MAP].
  EXPECT_EQ(project.map[2].context, "between");
  EXPECT_EQ(project.map_headers.size(), 1u);
}

TEST_F(RepeatedHeaderTest, TheDepthRuleHoldsAtEachPlaceAHeaderIsIncluded) {
  // shared.h includes leaf.h. Included deep first, it may not follow its
  // #include; included from the project file next, it does; and deep again,
  // it may not.
  WriteFile("shared.h", "#include <leaf.h>\nin_shared 1\n");
  WriteFile("leaf.h", "in_leaf 2\n");
  for (int i = 1; i <= 3; ++i)
    WriteFile("d" + std::to_string(i) + ".h", "#include <d" + std::to_string(i + 1) + ".h>\n");
  WriteFile("d4.h", "#include <shared.h>\n");
  Project project = Read(
      "#include <d1.h>\n"
      "#include <shared.h>\n"
      "#include <d1.h>\n");
  EXPECT_EQ(Entries(project), (std::vector<std::string>{"in_shared 1 shared.h:2", "in_leaf 2 leaf.h:1",
                                                        "in_shared 1 shared.h:2", "in_shared 1 shared.h:2"}));
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Error 2010: shared.h, line 1: #include nested more than 5 deep",
                         "Error 2010: shared.h, line 1: #include nested more than 5 deep"}));
}

TEST_F(RepeatedHeaderTest, AHeaderThatIncludesItselfStopsAtTheDepthLimit) {
  WriteFile("self.h", "#include <self.h>\nin_self 1\n");
  Project project = Read("#include <self.h>\n");
  EXPECT_EQ(Entries(project), std::vector<std::string>(5, "in_self 1 self.h:2"));
  EXPECT_EQ(Lines(), std::vector<std::string>{"Error 2010: self.h, line 1: #include nested more than 5 deep"});
}

}  // namespace
