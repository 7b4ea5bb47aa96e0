// The driver: finding the project, writing the help file and the error log,
// the exit status, and what a failed run leaves behind.
#include "help_compiler/help_compiler.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "help_compiler/help_file_check.h"
#include "help_compiler/help_file_reader.h"
#include "help_compiler/help_file_writer.h"
#include "help_compiler/phrase_table.h"
#include "help_compiler/project_file_reader.h"
#include "help_compiler/topic_file_reader.h"
#include "tests/help_compiler/help_file_probe.h"
#include "tests/support/test_folder.h"

namespace {

// One topic whose # footnote gives it the context string intro and whose $ footnote gives it the
// title Welcome. The [MAP] sections further down give a number to that same intro, so renaming it
// here breaks them.
const char kTopicFile[] =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n"
    "#{\\footnote intro}\n${\\footnote Welcome}\nHello.\\par\n}\n";

// Names in the current folder, sorted because directory_iterator promises no order and the callers
// compare with a literal list. Comparing the whole list is what catches a stray log or temporary
// file whatever its name.
std::vector<std::string> Entries() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    std::string name = entry.path().filename().string();
    if (name != "config") names.push_back(name);  // the test folder's settings
  }
  std::sort(names.begin(), names.end());
  return names;
}

class HelpCompilerTest : public FolderTest {
 protected:
  void SetUp() override {
    WriteFile("GUIDE.RTF", kTopicFile);
    // The value is copied into a string because the pointer from getenv need not survive the
    // unsetenv that follows. When the variable was not set, saved_epoch_ stays empty and TearDown
    // unsets it again, so a test that sets the date does not pass it on to the next.
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH")) saved_epoch_ = epoch;
    ::unsetenv("SOURCE_DATE_EPOCH");
  }
  void TearDown() override {
    if (saved_epoch_) ::setenv("SOURCE_DATE_EPOCH", saved_epoch_->c_str(), 1);
    else ::unsetenv("SOURCE_DATE_EPOCH");
  }
  HelpCompileOutcome Compile(const std::string& project = "GUIDE.HPJ") {
    // Starts from an empty list, so that after several calls in one test the messages and counts
    // are those of the last run alone.
    diagnostics = Diagnostics();
    return CompileHelpProject(project, diagnostics);
  }
  Diagnostics diagnostics;
  std::optional<std::string> saved_epoch_;
};

TEST_F(HelpCompilerTest, TheProjectIsFoundWithOrWithoutItsExtensionInAnyCase) {
  // The topic file lies one folder above the project, so a run succeeds only if the [FILES] entry
  // is resolved from the project's folder and not from the current one.
  WriteFile("docs/Guide.hpj", "[FILES]\n../GUIDE.RTF\n");
  // The exact name, another case for folder and file, no extension, and a backslash as the
  // separator. Each must lead to the spelling found on disk, docs/Guide.hpj, while the help file
  // takes the base name in capitals within the same folder.
  for (const char* name : {"docs/Guide.hpj", "DOCS/GUIDE.HPJ", "docs/guide", "Docs\\Guide"}) {
    // Without this, the help file of the previous spelling would satisfy the checks below even if
    // this run wrote nothing.
    std::filesystem::remove("docs/GUIDE.HLP");
    HelpCompileOutcome outcome = Compile(name);
    EXPECT_EQ(outcome.status, 0) << name;
    EXPECT_EQ(outcome.project, "docs/Guide.hpj") << name;
    EXPECT_EQ(outcome.help_file, "docs/GUIDE.HLP") << name;
    EXPECT_TRUE(FileExists("docs/GUIDE.HLP")) << name;
    HelpFileRead read = ReadHelpFile(ReadFile("docs/GUIDE.HLP"));
    ASSERT_TRUE(read.file) << read.error;
    EXPECT_EQ(CheckHelpFile(*read.file), std::vector<std::string>{});
  }
}

TEST_F(HelpCompilerTest, AMissingProjectFailsAndAHelpFileIsNoProject) {
  HelpCompileOutcome missing = Compile("nothing");
  EXPECT_EQ(missing.status, 1);
  ASSERT_EQ(diagnostics.Messages().size(), 1u);
  EXPECT_EQ(FormatMessage(diagnostics.Messages()[0]), "Error 1230: project file 'nothing' not found");

  WriteFile("GUIDE.HLP", "a help file");
  HelpCompileOutcome help = Compile("guide.hlp");
  // Status 2 sets this refusal apart from the status 1 of a run that failed. The content is
  // compared because GUIDE.HLP is also the name a compile of GUIDE would write to.
  EXPECT_EQ(help.status, 2);
  EXPECT_EQ(ReadFile("GUIDE.HLP"), "a help file");
}

// Inputs that are named pipes no one writes, or folders: refused with an
// error, never waited on.
TEST_F(HelpCompilerTest, InputsThatAreNoRegularFilesFailWithoutWaiting) {
  struct Case {
    const char* special;  // made a named pipe or a folder
    bool folder;
    const char* project;
    // Only a part of the text is looked for. The first two cases share a name but differ in
    // message: a pipe is found and cannot be read, while a folder counts as not found.
    const char* message;
  } cases[] = {
      {"PIPE.RTF", false, "[FILES]\nPIPE.RTF\n", "PIPE.RTF: cannot read the topic file"},
      {"PIPE.RTF", true, "[FILES]\nPIPE.RTF\n", "file 'PIPE.RTF' not found"},
      {"pipe.h", false, "[FILES]\nGUIDE.RTF\n[MAP]\n#include \"pipe.h\"\n", "pipe.h"},
      {"PIPE.BMP", false, "[FILES]\nGUIDE.RTF\n[BAGGAGE]\nPIPE.BMP\n", "PIPE.BMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.special);
    std::filesystem::remove_all(c.special);
    if (c.folder) std::filesystem::create_directory(c.special);
    else ASSERT_EQ(::mkfifo(c.special, 0600), 0);
    WriteFile("GUIDE.HPJ", Crlf(c.project));
    HelpCompileOutcome outcome = Compile();
    EXPECT_EQ(outcome.status, 1);
    std::string messages;
    for (const Message& message : diagnostics.Messages()) messages += FormatMessage(message) + "\n";
    EXPECT_GE(diagnostics.ErrorCount(), 1) << messages;
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    std::filesystem::remove_all(c.special);
  }
}

TEST_F(HelpCompilerTest, TheErrorLogIsRewrittenOnEveryRunAndEndsWithTheSummary) {
  // The missing file stands on the fifth line of the project, which is the line number the log
  // must give. GUIDE.RTF is present, yet one missing topic file is enough to fail the run.
  WriteFile("GUIDE.HPJ", "[OPTIONS]\nERRORLOG = guide.err\n[FILES]\nGUIDE.RTF\nnone.rtf\n");
  HelpCompileOutcome failed = Compile();
  EXPECT_EQ(failed.status, 1);
  EXPECT_EQ(failed.error_log, "guide.err");
  EXPECT_EQ(ReadFile("guide.err"),
            "Error 1230: GUIDE.HPJ, line 5: file 'none.rtf' not found\r\n"
            "GUIDE.HLP not written: 1 error, 0 warnings\r\n");

  // An existing log is found without regard to case and rewritten in place.
  std::filesystem::rename("guide.err", "GUIDE.ERR");
  WriteFile("GUIDE.HPJ", "[OPTIONS]\nERRORLOG = guide.err\nOPTCDROM=1\n[FILES]\nGUIDE.RTF\n");
  HelpCompileOutcome written = Compile();
  EXPECT_EQ(written.status, 0);
  EXPECT_EQ(written.error_log, "GUIDE.ERR");
  // The whole content is compared, so a log that was appended to would fail by still holding the
  // first run's error. A warning is counted in the summary but leaves the status at 0.
  EXPECT_EQ(ReadFile("GUIDE.ERR"),
            "Warning 9001: GUIDE.HPJ, line 3: OPTCDROM: not yet carried into the help file\r\n"
            "GUIDE.HLP written: 0 errors, 1 warning\r\n");
  EXPECT_EQ(written.summary, "GUIDE.HLP written: 0 errors, 1 warning");
  // Shows that the log went into the existing GUIDE.ERR and that no second file was made under the
  // project's spelling.
  EXPECT_FALSE(FileExists("guide.err"));
}

TEST_F(HelpCompilerTest, AnEmptyErrorLogNameWritesNoLog) {
  // The missing topic file makes the run fail with something to report, so a log written under
  // some default name would show up in the folder listing.
  WriteFile("GUIDE.HPJ", "[OPTIONS]\nerrorlog = \n[FILES]\nGUIDE.RTF\nnone.rtf\n");
  HelpCompileOutcome outcome = Compile();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.error_log, "");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GUIDE.HPJ", "GUIDE.RTF"}));
}

TEST_F(HelpCompilerTest, ALogThatCannotBeWrittenIsSaidButTheHelpFileStands) {
  WriteFile("GUIDE.HPJ", "[OPTIONS]\nERRORLOG=no/such/folder/guide.err\n[FILES]\nGUIDE.RTF\n");
  HelpCompileOutcome outcome = Compile();
  // A log failure is reported through log_failure alone: it changes neither the status nor the
  // help file, and error_log still gives the name that was tried.
  EXPECT_EQ(outcome.status, 0);
  EXPECT_TRUE(FileExists("GUIDE.HLP"));
  EXPECT_EQ(outcome.error_log, "no/such/folder/guide.err");
  EXPECT_FALSE(outcome.log_failure.empty());
}

// An error log that names a file of the run (in another case, or through a
// link) is not written: the project, topic, header, picture and baggage
// files stay as they were.
TEST_F(HelpCompilerTest, AnErrorLogThatIsAFileOfTheRunIsNotWritten) {
  const std::string project =
      "[OPTIONS]\nERRORLOG=%s\n[FILES]\nGUIDE.RTF\n[MAP]\n#include <ids.h>\n"
      "[BITMAPS]\nlogo.bmp\n[BAGGAGE]\nlicense.txt\n";
  // inner.h is reached only through ids.h, never named in the project, so the compiler has to
  // count nested headers among the files of the run as well.
  const char kHeader[] = "#define intro 1\n#include \"inner.h\"\n";
  WriteFile("ids.h", kHeader);
  WriteFile("inner.h", "#define other 2\n");
  WriteFile("logo.bmp", "BM");
  WriteFile("license.txt", "terms");
  for (const char* log : {"guide.rtf", "GUIDE.HPJ", "link.err", "IDS.H", "inner.h", "logo.bmp",
                          "license.txt"}) {
    SCOPED_TRACE(log);
    // The filled project is at most 113 characters, with license.txt as the log name, so 200
    // leaves room. A longer project text or log name must be checked against this size, as
    // snprintf would cut it short silently.
    char text[200];
    std::snprintf(text, sizeof text, project.c_str(), log);
    WriteFile("GUIDE.HPJ", text);
    // create_symlink throws if the name exists, so the link of the previous round goes first.
    // remove takes away the link itself and not the GUIDE.HPJ it points to.
    std::filesystem::remove("link.err");
    std::filesystem::create_symlink("GUIDE.HPJ", "link.err");
    HelpCompileOutcome outcome = Compile();
    EXPECT_EQ(outcome.status, 0);
    EXPECT_FALSE(outcome.log_failure.empty());
    EXPECT_EQ(ReadFile("GUIDE.HPJ"), text);
    EXPECT_EQ(ReadFile("GUIDE.RTF"), kTopicFile);
    EXPECT_EQ(ReadFile("ids.h"), kHeader);
    EXPECT_EQ(ReadFile("inner.h"), "#define other 2\n");
    EXPECT_EQ(ReadFile("logo.bmp"), "BM");
    EXPECT_EQ(ReadFile("license.txt"), "terms");
  }
}

// ERRORLOG naming the help file: a failed run that writes no help file
// leaves no log under its name either.
TEST_F(HelpCompilerTest, AnErrorLogNamedAsTheHelpFileIsNeverWritten) {
  // GUIDE.HLP does not exist during this run, so the clash can't be found by comparing two files
  // on disk; it has to come from the names, despite the leading ./ and the other case.
  WriteFile("GUIDE.HPJ", "[OPTIONS]\nERRORLOG=./guide.hlp\n[FILES]\nnone.rtf\n");
  HelpCompileOutcome outcome = Compile();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_FALSE(outcome.log_failure.empty());
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GUIDE.HPJ", "GUIDE.RTF"}));
}

TEST_F(HelpCompilerTest, AFailedRunLeavesThePreviousHelpFileAndNoTemporaryFile) {
  WriteFile("GUIDE.HPJ", "[FILES]\nGUIDE.RTF\n");
  ASSERT_EQ(Compile().status, 0);
  std::string previous = ReadFile("GUIDE.HLP");

  // A baggage file that is missing: found once |TOPIC is being written.
  WriteFile("GUIDE.HPJ", "[FILES]\nGUIDE.RTF\n[BAGGAGE]\ngone.txt\n");
  HelpCompileOutcome outcome = Compile();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_GT(diagnostics.ErrorCount(), 0);
  EXPECT_EQ(ReadFile("GUIDE.HLP"), previous);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GUIDE.HLP", "GUIDE.HPJ", "GUIDE.RTF"}));

  // An error in the topic file: a group left open.
  WriteFile("GUIDE.HPJ", "[FILES]\nGUIDE.RTF\n");
  WriteFile("GUIDE.RTF", "{\\rtf1\\ansi #{\\footnote intro}${\\footnote Changed}\\par\n");
  outcome = Compile();
  EXPECT_EQ(outcome.status, 1);
  EXPECT_GT(diagnostics.ErrorCount(), 0);
  EXPECT_EQ(ReadFile("GUIDE.HLP"), previous);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"GUIDE.HLP", "GUIDE.HPJ", "GUIDE.RTF"}));
}

TEST_F(HelpCompilerTest, SourceDateEpochGivesTheDateAndTheSameBytes) {
  WriteFile("GUIDE.HPJ", "[OPTIONS]\nTITLE=Guide\n[FILES]\nGUIDE.RTF\n[MAP]\nintro 0x10\n");
  ::setenv("SOURCE_DATE_EPOCH", "1000000000", 1);
  ASSERT_EQ(Compile().status, 0);
  // Both runs see the same date, so any difference between the two files would come from something
  // else that varies from run to run.
  std::string first = ReadFile("GUIDE.HLP");
  ASSERT_EQ(Compile().status, 0);
  EXPECT_EQ(ReadFile("GUIDE.HLP"), first);

  auto system = probe::InternalFile(first, "|SYSTEM");
  ASSERT_TRUE(system);
  // The date is a 32-bit number at offset 6 of |SYSTEM and must be the variable's value unchanged.
  EXPECT_EQ(probe::U32(*system, 6), 1000000000u);
  auto map = probe::InternalFile(first, "|CTXOMAP");
  ASSERT_TRUE(map);
  // |CTXOMAP starts with a 16-bit count of entries, and the first entry follows at offset 2 with
  // its map number: intro 0x10 is read back as 16.
  ASSERT_EQ(probe::U16(*map, 0), 1u);
  EXPECT_EQ(probe::I32(*map, 2), 16);
}

// |TOPIC is written while the topics are laid out (raw blocks) or while
// the other files are made (LZ77), the rest after it: the file is the one
// a build of the whole model makes, byte for byte. The topics are many and
// of many sizes, some empty, some with a non-scrolling region, a table or
// a paragraph over several blocks, in browse sequences whose neighbours
// stand far apart, so that links and browse values fall everywhere in the
// blocks.
TEST_F(HelpCompilerTest, TheHelpFileWrittenInStepsIsTheWholeBuildsBytes) {
  std::string text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
  const int topics = 1500;
  for (int t = 0; t < topics; ++t) {
    std::string n = std::to_string(t);
    text += "#{\\footnote t" + n + "}\n${\\footnote Topic " + n + "}\n";
    if (t % 3 != 0) text += "+{\\footnote " + std::string(t % 2 ? "odd" : "even") + ":" + std::to_string((t * 7919) % topics) + "}\n";
    if (t % 17 == 0) {  // a topic of its header alone
      text += "\\page\n";
      continue;
    }
    if (t % 5 == 0) text += "\\keepn Title of topic " + n + "\\par\n\\pard ";
    for (int p = 0; p < 1 + t % 4; ++p) text += "Text of topic " + n + " that fills its blocks " + std::string(t % 9, 'x') + ".\\par\n";
    if (t % 11 == 0) text += "\\trowd\\cellx2000\\cellx4000 A" + n + "\\cell B\\cell\\row\n";
    if (t % 101 == 0) text += std::string(6000, 'y') + "\\par\n";
    text += "\\page\n";
  }
  WriteFile("GUIDE.RTF", text + "}\n");
  ::setenv("SOURCE_DATE_EPOCH", "1000000000", 1);
  for (const char* compress : {"0", "MEDIUM"}) {
    SCOPED_TRACE(std::string("COMPRESS=") + compress);
    WriteFile("GUIDE.HPJ", std::string("[OPTIONS]\nCOMPRESS=") + compress + "\n[FILES]\nGUIDE.RTF\n[MAP]\nt1 1\n");
    ASSERT_EQ(Compile().status, 0);

    Project project;
    Diagnostics whole;
    ASSERT_TRUE(ReadProjectFile("GUIDE.HPJ", project, whole));
    project.generation_date = 1000000000;
    HelpModel model;
    ASSERT_TRUE(ReadTopicFile("GUIDE.RTF", "GUIDE.RTF", model, whole));
    std::string expected = BuildHelpFile(project, model, {}, whole);
    ASSERT_GT(expected.size(), 32u * 4096);  // |TOPIC of many blocks
    EXPECT_EQ(ReadFile("GUIDE.HLP"), expected);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"GUIDE.HLP", "GUIDE.HPJ", "GUIDE.RTF"}));
  }
}

// [MAP] is read while the topic files are: its messages still stand where
// the project file puts them, before those of the sections after it and
// of the topic files.
TEST_F(HelpCompilerTest, MessagesOfMapStandInTheirPlace) {
  WriteFile("GUIDE.RTF", "{\\rtf1\\ansi #{\\footnote intro}Hello \\frobnicate.\\par}\n");
  WriteFile("ids.h", "#define intro 1\n#define broken\nstray 2 3\n");
  WriteFile("GUIDE.HPJ",
            "[OPTIONS]\nWARNING=3\n[FILES]\nGUIDE.RTF\n[MAP]\n#include <ids.h>\n#include <missing.h>\n"
            "[WINDOWS]\nbad window line\n[BAGGAGE]\ngone.txt\n");
  Compile();
  std::vector<std::string> got;
  for (const Message& message : diagnostics.Messages()) got.push_back(FormatMessage(message));

  Project project;
  Diagnostics alone;
  ASSERT_TRUE(ReadProjectFile("GUIDE.HPJ", project, alone));
  std::vector<std::string> expected;
  for (const Message& message : alone.Messages()) expected.push_back(FormatMessage(message));
  ASSERT_GE(expected.size(), 3u);
  ASSERT_GT(got.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + static_cast<std::ptrdiff_t>(expected.size())),
            expected);
  EXPECT_NE(got.back().find("frobnicate"), std::string::npos);
}

// COMPRESS=HIGH writes the phrases beside the project; OLDKEYPHRASE=YES
// takes them from there again, as a build of the Windows compiler did.
TEST_F(HelpCompilerTest, ThePhraseFileIsWrittenAndReusedWhenAsked) {
  // Words of random letters between the repeated ones, so that LZ77 alone
  // finds little and the phrases pay.
  std::string text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
  // A fixed seed and unsigned arithmetic, which wraps by definition, give the same text on every
  // machine. The letter comes from the upper bits because the low bits of such a generator repeat
  // quickly. The first step gives 1103527590, shifted to 16838, and 16838 % 26 is 16, the letter
  // q.
  std::uint32_t seed = 1;
  for (int t = 0; t < 30; ++t) {
    text += "#{\\footnote t" + std::to_string(t) + "}\n${\\footnote Topic}\n";
    for (int w = 0; w < 600; ++w) {
      for (int c = 0; c < 6; ++c) {
        seed = seed * 1103515245u + 12345u;
        text += static_cast<char>('a' + (seed >> 16) % 26);
      }
      // Every tenth word is followed by the repeated text, 60 times in a topic and 1800 times in
      // all.
      text += w % 10 == 0 ? " the project file reads " : " ";
    }
    text += "\\par\n\\page\n";
  }
  WriteFile("GUIDE.RTF", text + "}");
  WriteFile("GUIDE.HPJ", "[OPTIONS]\nCOMPRESS=HIGH\n[FILES]\nGUIDE.RTF\n");
  ASSERT_EQ(Compile().status, 0);
  std::string written = ReadFile("GUIDE.PH");
  EXPECT_NE(written.find("project"), std::string::npos) << written;
  HelpFileRead first = ReadHelpFile(ReadFile("GUIDE.HLP"));
  ASSERT_TRUE(first.file);
  // The phrases stored in the help file, put into the form of the phrase file, must match GUIDE.PH
  // byte for byte.
  EXPECT_EQ(PhraseFileText(first.file->phrases), written);

  // Without OLDKEYPHRASE the phrases are chosen again; with it, the file's.
  WriteFile("GUIDE.PH", "project file\r\nreads\r\n");
  ASSERT_EQ(Compile().status, 0);
  EXPECT_EQ(ReadFile("GUIDE.PH"), written);
  // Planted a second time because the run above has overwritten it.
  WriteFile("GUIDE.PH", "project file\r\nreads\r\n");
  WriteFile("GUIDE.HPJ", "[OPTIONS]\nCOMPRESS=HIGH\nOLDKEYPHRASE=YES\n[FILES]\nGUIDE.RTF\n");
  ASSERT_EQ(Compile().status, 0);
  HelpFileRead reused = ReadHelpFile(ReadFile("GUIDE.HLP"));
  ASSERT_TRUE(reused.file);
  // The phrases come back in the file's order and without their line ends, and the file itself
  // stays as planted.
  EXPECT_EQ(reused.file->phrases, (std::vector<std::string>{"project file", "reads"}));
  EXPECT_EQ(ReadFile("GUIDE.PH"), "project file\r\nreads\r\n");
  // Other messages may accompany this one, so the list is searched for the exact text instead of
  // being compared as a whole.
  bool said = false;
  for (const Message& message : diagnostics.Messages())
    said = said || FormatMessage(message) == "Warning 9011: using the phrases of an earlier build ('GUIDE.PH')";
  EXPECT_TRUE(said);

  // No compression: no phrase file is written.
  std::filesystem::remove("GUIDE.PH");
  WriteFile("GUIDE.HPJ", "[FILES]\nGUIDE.RTF\n");
  ASSERT_EQ(Compile().status, 0);
  EXPECT_FALSE(FileExists("GUIDE.PH"));
}

}  // namespace
