#include "compiler/project_file.h"

#include <gtest/gtest.h>

#include "compiler/build_driver.h"
#include "platform/os/profile.h"
#include "tests/support/test_folder.h"

namespace {

const std::string kConfig =
    ";; Please keep the following line in your Help Project File\n"
    ";; and help spread the word about Quillmark v3.1\n"
    ";; Now is that too much to ask?\n"
    "InsertItem(\"mnu_file\", \"mnu_quillmark\", \"&Quillmark v3.1\", \"JC(`', 1)\", 3)\n\n";

// The project file of a script without .HPJ commands, for GUIDE and the
// error log `errorlog`.
std::string EmptyProject(const std::string& errorlog) {
  return "[OPTIONS]\nerrorlog = " + errorlog + "\n" +
         "\n\n[FILES]\nGUIDE.RTF\n"
         "\n\n[MAP]\n#include <GUIDE.HHH>\n"
         "\n\n[BUILDTAGS]\n"
         "\n\n[CONFIG]\n" + kConfig +
         "\n\n[BITMAPS]\n"
         "\n\n[ALIAS]\n"
         "\n\n[WINDOWS]\n"
         "\n\n[BAGGAGE]\n";
}

class ProjectFileTest : public FolderTest {
 protected:
  std::string Project(const std::string& script) {
    WriteFile("guide.src", script);
    EXPECT_EQ(MakeHelp("guide"), 1);
    return ReadFile("GUIDE.HPJ");
  }
};

TEST_F(ProjectFileTest, WorkedExample) {
  WritePrivateProfileString("Errorlog", "ERR", "GUIDE.err", IniName);
  EXPECT_EQ(Project(".HPJOPT TITLE=Guide\n.HPJFILES EXTRA.RTF\n.HPJMAP extra.h\n"
                    ".HPJBITMAP logo.bmp\n.TOPIC intro\nWelcome.\n"),
            Crlf("[OPTIONS]\n"
                 "errorlog = GUIDE.err\n"
                 "TITLE=Guide\n"
                 "\n\n[FILES]\n"
                 "GUIDE.RTF\n"
                 "EXTRA.RTF\n"
                 "\n\n[MAP]\n"
                 "#include <GUIDE.HHH>\n"
                 "#include <extra.h>\n"
                 "\n\n[BUILDTAGS]\n"
                 "\n\n[CONFIG]\n" + kConfig +
                 "\n\n[BITMAPS]\n"
                 "logo.bmp\n"
                 "\n\n[ALIAS]\n"
                 "\n\n[WINDOWS]\n"
                 "\n\n[BAGGAGE]\n"));
}

TEST_F(ProjectFileTest, NoSettingsAndNoCommandsGiveAllNineEmptySections) {
  EXPECT_EQ(Project("text\n"), Crlf(EmptyProject("")));
}

TEST_F(ProjectFileTest, ErrorLogNameIsCutTo14Characters) {
  WritePrivateProfileString("Errorlog", "ERR", "abcdefghijklmnopqrst", IniName);
  EXPECT_EQ(Project(""), Crlf(EmptyProject("abcdefghijklmn")));
}

TEST_F(ProjectFileTest, CommandArguments) {
  struct { const char* script; const char* options; } cases[] = {
      {".HPJOPT\n", ""},
      {".HPJOPT \n", "\n"},
      {".HPJOPT   TITLE=x\n", "  TITLE=x\n"},
      {".hpjopt x\n", "x\n"},
      {".HPJOPT\tx\n", ""},
      {".HPJOPT", ""},
      {".HPJOPT a\n.HPJOPT errorlog = b\n", "a\nerrorlog = b\n"},
  };
  for (const auto& c : cases) {
    std::string project = Project(c.script);
    std::string start = Crlf("[OPTIONS]\nerrorlog = \n" + std::string(c.options) + "\n\n[FILES]");
    EXPECT_EQ(project.substr(0, start.size()), start) << c.script;
  }
}

TEST_F(ProjectFileTest, EachSectionTakesItsCommandFromEveryFile) {
  WriteFile("more.src", ".HPJWIN main=\"Guide\"\n.HPJALIAS a=b\n.HPJMAP a.h b.h\n.HPJMAP\n");
  std::string project = Project(".HPJBTAG tag\n.HPJCONFIG BrowseButtons()\n.HPJBAGGAGE z.bin\n"
                                ".INCLUDE more.src\n.HPJOPT never\n");
  EXPECT_EQ(project,
            Crlf("[OPTIONS]\nerrorlog = \n"
                 "\n\n[FILES]\nGUIDE.RTF\n"
                 "\n\n[MAP]\n#include <GUIDE.HHH>\n#include <a.h>\n#include <>\n"
                 "\n\n[BUILDTAGS]\ntag\n"
                 "\n\n[CONFIG]\n" + kConfig + "BrowseButtons()\n"
                 "\n\n[BITMAPS]\n"
                 "\n\n[ALIAS]\na=b\n"
                 "\n\n[WINDOWS]\nmain=\"Guide\"\n"
                 "\n\n[BAGGAGE]\nz.bin\n"));
}

TEST_F(ProjectFileTest, LastLineWithoutNewline) {
  EXPECT_EQ(Project(".HPJBAGGAGE z.bin"), Crlf(EmptyProject("")) + "z.bin");
  std::string project = Project(".HPJOPT TITLE=x");
  EXPECT_EQ(project.substr(0, 40), Crlf("[OPTIONS]\nerrorlog = \nTITLE=x\n\n[FILES]").substr(0, 40));
}

TEST_F(ProjectFileTest, AnIncludeFailingInALaterPassKeepsTheEarlierSections) {
  WriteFile("guide.src", ".HPJOPT a\n.INCLUDE part.src\n");
  WriteFile("part.src", ".HPJFILES x.rtf\n");
  // Remove the included file as soon as the [FILES] section's line is read:
  // simulated by a pass run directly after the file is gone.
  std::string out = "GUIDE.RTF", header = "GUIDE.HHH";
  OUT = &out;
  Header = &header;
  ASSERT_EQ(CreateHPJOptionsFromMetascript("GUIDE.SRC", "GUIDE.HPJ"), -1);
  std::remove("part.src");
  EXPECT_EQ(CreateHPJFilesFromMetascript("GUIDE.SRC", "GUIDE.HPJ"), 0);
  EXPECT_EQ(platform.Codes(), std::vector<unsigned>{10});
  EXPECT_EQ(ReadFile("GUIDE.HPJ"), Crlf("[OPTIONS]\nerrorlog = \na\n\n\n[FILES]\nGUIDE.RTF\n"));
}

TEST_F(ProjectFileTest, ProjectFileThatCannotBeOpened) {
  WriteFile("guide.src", "");
  WriteFile("GUIDE.HPJ/x", "");
  std::string out = "GUIDE.RTF", header = "GUIDE.HHH";
  OUT = &out;
  Header = &header;
  EXPECT_EQ(CreateHPJOptionsFromMetascript("GUIDE.SRC", "GUIDE.HPJ"), 0);
  EXPECT_EQ(CreateHPJBaggageFromMetascript("GUIDE.SRC", "GUIDE.HPJ"), 0);
  EXPECT_EQ(CreateHPJMapFromMetascript("GUIDE.SRC", "/dev/full"), 0);
  EXPECT_EQ(platform.Codes(), (std::vector<unsigned>{13, 13, 8}));
}

}  // namespace
