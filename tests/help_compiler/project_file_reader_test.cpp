#include "help_compiler/project_file_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "help_compiler/file_lookup.h"
#include "tests/support/test_folder.h"

namespace {

// The project file that `quillmark compile guide` writes for the bundled
// example, as it stands on disk (CR LF).
const char kGuideProject[] =
    "[OPTIONS]\n"
    "errorlog = \n"
    "TITLE=Quillmark Guide\n"
    "COMPRESS=0\n"
    "WARNING=3\n"
    "CONTENTS=intro\n"
    "\n\n[FILES]\n"
    "GUIDE.RTF\n"
    "\n\n[MAP]\n"
    "#include <GUIDE.HHH>\n"
    "#include <guide_ids.h>\n"
    "\n\n[BUILDTAGS]\n"
    "ADVANCED\n"
    "\n\n[CONFIG]\n"
    ";; Please keep the following line in your Help Project File\n"
    ";; and help spread the word about Quillmark v3.1\n"
    ";; Now is that too much to ask?\n"
    "InsertItem(\"mnu_file\", \"mnu_quillmark\", \"&Quillmark v3.1\", \"JC(`', 1)\", 3)\n"
    "\n"
    "BrowseButtons()\n"
    "\n\n[BITMAPS]\n"
    "logo.bmp\n"
    "\n\n[ALIAS]\n"
    "start=intro\n"
    "\n\n[WINDOWS]\n"
    "main=\"Quillmark Guide\",(0,0,1023,1023),,,(192,192,192)\n"
    "\n\n[BAGGAGE]\n"
    "license.txt\n";

// The header file that the same compile writes.
const char kGuideHeader[] =
    "/*******************************************************\n"
    "/*   Header File for Context Sensitive Help\n"
    "/*            GUIDE.HHH\n"
    "/*\n"
    "/*    Created with Quillmark v3.1\n"
    "/*    Free to use, change and share\n"
    "/*******************************************************/\n"
    "\n\n"
    "#define CREATE\t\t\t1\n"
    "#define intro\t\t\t2\n"
    "#define commands\t\t3\n"
    "#define gloss_metascript\t\t4\n";

class ProjectFileReaderTest : public FolderTest {
 protected:
  Project Read(const std::string& path = "GUIDE.HPJ") {
    Project project;
    EXPECT_TRUE(ReadProjectFile(path, project, diagnostics));
    return project;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const Message& message : diagnostics.Messages()) lines.push_back(FormatMessage(message));
    return lines;
  }
  Diagnostics diagnostics;
};

TEST_F(ProjectFileReaderTest, ReadsEverySectionOfTheGeneratedProject) {
  WriteFile("GUIDE.HPJ", Crlf(kGuideProject));
  WriteFile("GUIDE.HHH", Crlf(kGuideHeader));
  WriteFile("guide_ids.h", "#define IDH_INTRO 0x64 /* 100 */\n");
  WriteFile("GUIDE.RTF", "{\\rtf1}");
  WriteFile("license.txt", "free");
  Project project = Read();
  // Every section is carried into the help file: no message.
  EXPECT_EQ(Lines(), std::vector<std::string>{});

  EXPECT_EQ(project.name, "GUIDE.HPJ");
  EXPECT_EQ(project.help_file, "GUIDE.HLP");
  EXPECT_EQ(project.title, "Quillmark Guide");
  EXPECT_EQ(project.copyright, "");
  ASSERT_TRUE(project.contents);
  EXPECT_EQ(project.contents->name, "intro");
  EXPECT_EQ(project.contents->line, 6);
  EXPECT_EQ(project.system_order, (std::vector<std::string>{"TITLE", "CONTENTS"}));
  EXPECT_FALSE(project.errorlog);  // "errorlog = " names no log
  EXPECT_EQ(project.compression, Compression::None);
  EXPECT_EQ(project.warning_level, 3);

  ASSERT_EQ(project.topic_files.size(), 1u);
  EXPECT_EQ(project.topic_files[0].name, "GUIDE.RTF");
  EXPECT_EQ(project.topic_files[0].path, "GUIDE.RTF");
  EXPECT_EQ(project.topic_files[0].line, 10);

  ASSERT_EQ(project.map.size(), 5u);
  EXPECT_EQ(project.map[0].context, "CREATE");
  EXPECT_EQ(project.map[0].number, 1);
  EXPECT_EQ(project.map[0].file, "GUIDE.HHH");
  EXPECT_EQ(project.map[0].line, 10);
  EXPECT_EQ(project.map[3].context, "gloss_metascript");
  EXPECT_EQ(project.map[3].number, 4);
  EXPECT_EQ(project.map[4].context, "IDH_INTRO");
  EXPECT_EQ(project.map[4].number, 100);
  EXPECT_EQ(project.map[4].file, "guide_ids.h");

  ASSERT_EQ(project.build_tags.size(), 1u);
  EXPECT_EQ(project.build_tags[0].name, "ADVANCED");
  EXPECT_EQ(project.config_macros,
            (std::vector<std::string>{
                "InsertItem(\"mnu_file\", \"mnu_quillmark\", \"&Quillmark v3.1\", \"JC(`', 1)\", 3)",
                "BrowseButtons()"}));
  ASSERT_EQ(project.bitmaps.size(), 1u);
  EXPECT_EQ(project.bitmaps[0].name, "logo.bmp");
  EXPECT_EQ(project.bitmaps[0].path, "");  // not there: pictures are looked at later
  ASSERT_EQ(project.aliases.size(), 1u);
  EXPECT_EQ(project.aliases[0].context, "start");
  EXPECT_EQ(project.aliases[0].target, "intro");

  ASSERT_EQ(project.windows.size(), 1u);
  const WindowDefinition& window = project.windows[0];
  EXPECT_EQ(window.name, "main");
  EXPECT_EQ(window.caption, "Quillmark Guide");
  EXPECT_EQ(window.x, 0);
  EXPECT_EQ(window.width, 1023);
  EXPECT_EQ(window.height, 1023);
  EXPECT_FALSE(window.maximize);
  EXPECT_FALSE(window.rgb);
  EXPECT_EQ(window.rgb_nonscroll, 0x00C0C0C0u);

  ASSERT_EQ(project.baggage.size(), 1u);
  EXPECT_EQ(project.baggage[0].path, "license.txt");
}

TEST_F(ProjectFileReaderTest, SectionsKeysAndBlanksAreReadWithoutRegardToCase) {
  WriteFile("sub/Help.hpj",
            "\xEF\xBB\xBF; a comment\n[options]\n  Title  =  A title  \n  copyright= (c) us\n"
            "ErrorLog = help.err\ncompress = no\n[Files]\n  topics.rtf  \n"
            "[alias]\n a = b \n[windows]\nsec = , , 1, (255, 0, 0)\n\x1A[junk after Ctrl-Z\n");
  WriteFile("sub/TOPICS.RTF", "{\\rtf1}");
  Project project = Read("sub/Help.hpj");
  ASSERT_EQ(Lines().size(), 0u);
  EXPECT_EQ(project.help_file, "sub/HELP.HLP");
  EXPECT_EQ(project.title, "A title");
  EXPECT_EQ(project.copyright, "(c) us");
  EXPECT_EQ(project.system_order, (std::vector<std::string>{"TITLE", "COPYRIGHT"}));
  ASSERT_TRUE(project.errorlog);
  EXPECT_EQ(project.errorlog->path, "sub/help.err");  // a new log goes beside the project
  ASSERT_EQ(project.topic_files.size(), 1u);
  EXPECT_EQ(project.topic_files[0].name, "topics.rtf");
  EXPECT_EQ(project.topic_files[0].path, "sub/TOPICS.RTF");
  ASSERT_EQ(project.aliases.size(), 1u);
  EXPECT_EQ(project.aliases[0].context, "a");
  EXPECT_EQ(project.aliases[0].target, "b");
  ASSERT_EQ(project.windows.size(), 1u);
  EXPECT_EQ(project.windows[0].caption, "");
  EXPECT_FALSE(project.windows[0].x);
  EXPECT_EQ(project.windows[0].maximize, 1);
  EXPECT_EQ(project.windows[0].rgb, 0x000000FFu);
}

TEST_F(ProjectFileReaderTest, NamesAreFoundInRootFoldersElseBesideTheProjectElseHere) {
  // Our generator names DOCS/GUIDE.RTF for `compile docs/guide`: relative
  // to the folder it ran in, not to the project file's.
  WriteFile("docs/GUIDE.HPJ", "[FILES]\nDOCS/GUIDE.RTF\nbeside.rtf\n");
  WriteFile("docs/guide.rtf", "{\\rtf1}");
  WriteFile("docs/Beside.RTF", "{\\rtf1}");
  WriteFile("beside.rtf", "{\\rtf1}");  // the project's folder comes first
  Project project = Read("docs/GUIDE.HPJ");
  EXPECT_EQ(Lines(), std::vector<std::string>{});
  ASSERT_EQ(project.topic_files.size(), 2u);
  EXPECT_EQ(project.topic_files[0].path, "docs/guide.rtf");
  EXPECT_EQ(project.topic_files[1].path, "docs/Beside.RTF");

  // With ROOT, the ROOT folders take the project folder's place.
  WriteFile("docs/ROOTED.HPJ", "[OPTIONS]\nROOT=text, more\n[FILES]\nbeside.rtf\nb.rtf\n");
  WriteFile("docs/more/B.rtf", "{\\rtf1}");
  WriteFile("docs/TEXT/beside.rtf", "{\\rtf1}");
  Project rooted = Read("docs/ROOTED.HPJ");
  EXPECT_EQ(Lines(), std::vector<std::string>{});
  EXPECT_EQ(rooted.roots, (std::vector<std::string>{"docs/TEXT", "docs/more"}));
  ASSERT_EQ(rooted.topic_files.size(), 2u);
  EXPECT_EQ(rooted.topic_files[0].path, "docs/TEXT/beside.rtf");
  EXPECT_EQ(rooted.topic_files[1].path, "docs/more/B.rtf");

  // [BITMAPS] names: relative to the project file's folder (or ROOT), BMROOT
  // or not; BMROOT is where the topics' pictures are looked for by name.
  WriteFile("docs/PICS.HPJ", "[OPTIONS]\nBMROOT=art\n[FILES]\nbeside.rtf\n[BITMAPS]\nlogo.bmp\n");
  WriteFile("docs/art/LOGO.BMP", "BM");
  WriteFile("docs/logo.bmp", "BM");
  Project pictures = Read("docs/PICS.HPJ");
  ASSERT_EQ(pictures.bitmaps.size(), 1u);
  EXPECT_EQ(pictures.bitmaps[0].path, "docs/logo.bmp");
  EXPECT_EQ(pictures.bitmap_roots, std::vector<std::string>{"docs/art"});

  Project lookup;
  lookup.roots = {"docs/TEXT"};
  EXPECT_EQ(FindProjectFile(lookup, "b.rtf"), "");  // neither in the root nor here
  EXPECT_EQ(FindProjectFile(lookup, "docs\\more\\b.RTF"), "docs/more/B.rtf");
}

TEST_F(ProjectFileReaderTest, MapHeadersNestCommentAndNumberInDecimalAndHex) {
  WriteFile("P.HPJ",
            "[FILES]\nt.rtf\n[MAP]\n"
            "first 10 /* a comment that\n"
            "   runs on ; and on */ second 0x7fffFFFF\n"
            "#define third 0xFFFFFFFF\n"
            "  #  include \"one.h\"\n");
  WriteFile("t.rtf", "{\\rtf1}");
  WriteFile("one.h", "#ifndef ONE_H\n#define ONE_H\n#include <two.h>\n#endif\n");
  WriteFile("two.h", "/* two */ #define in_two 2\n\x1A\x1A junk");
  Project project = Read("P.HPJ");
  EXPECT_EQ(Lines(), std::vector<std::string>{});
  ASSERT_EQ(project.map.size(), 4u);
  EXPECT_EQ(project.map[0].context, "first");
  EXPECT_EQ(project.map[0].number, 10);
  EXPECT_EQ(project.map[1].context, "second");
  EXPECT_EQ(project.map[1].number, 0x7FFFFFFF);
  EXPECT_EQ(project.map[1].line, 5);
  EXPECT_EQ(project.map[2].number, -1);
  EXPECT_EQ(project.map[3].context, "in_two");
  EXPECT_EQ(project.map[3].file, "two.h");
  EXPECT_EQ(project.map[3].line, 1);
}

TEST_F(ProjectFileReaderTest, HeadersNestFiveDeepAndNoDeeper) {
  WriteFile("t.rtf", "{\\rtf1}");
  for (int i = 1; i <= 6; ++i) {
    WriteFile("h" + std::to_string(i) + ".h",
              "#include <h" + std::to_string(i + 1) + ".h>\nin_h" + std::to_string(i) + " " +
                  std::to_string(i) + "\n");
  }
  WriteFile("h7.h", "in_h7 7\n");
  WriteFile("P.HPJ", "[FILES]\nt.rtf\n[MAP]\n#include <h1.h>\n");
  Project project = Read("P.HPJ");
  EXPECT_EQ(Lines(), std::vector<std::string>{"Error 2010: h5.h, line 1: #include nested more than 5 deep"});
  ASSERT_EQ(project.map.size(), 5u);
  EXPECT_EQ(project.map.front().context, "in_h5");  // the deepest header's entries come first
}

TEST_F(ProjectFileReaderTest, WarningLevelHoldsForWarningsBeforeIt) {
  WriteFile("t.rtf", "{\\rtf1}");
  WriteFile("P.HPJ",
            "[FILES]\nt.rtf\n[BUILDTAGS]\nA\na\nB-C\n[OPTIONS]\nOPTCDROM=1\nWARNING=1\n");
  Read("P.HPJ");
  // 2273 (level 3) and the repeated tag 3133 (level 3) are dropped.
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Warning 9001: P.HPJ, line 8: OPTCDROM: not yet carried into the help file",
                         "Warning 3051: P.HPJ, line 6: build tag 'B-C' has characters other "
                         "than letters, digits and '_': ignored"}));
  EXPECT_EQ(diagnostics.WarningLevel(), 1);
}

}  // namespace
