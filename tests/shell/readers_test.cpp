// The nine readers of the settings, each run as the program runs it, against
// a settings file whose value is longer than the reader's buffer: seven get
// the value cut to one character less than their capacity; the Text Editor
// and View Help buttons refuse it, as a cut name would open another file.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/os/program_name.h"
#include "tests/shell/shell_test_support.h"

namespace {

constexpr size_t kLongValue = 300;

// One run of the program, with one setting of kLongValue letters stored.
class ReaderRun : public ShellTest {
 public:
  void TestBody() override {}

  void Store(const char* section, const char* key, const std::string& value) {
    SetSetting(section, key, value);
  }

  // The help file released first when the window is destroyed.
  std::string Closing() {
    Welcome();
    ExitYes();
    Run();
    return platform.helps.empty() ? "<no release>" : platform.helps[0].file;
  }

  // The metascript MakeHelp was given: the build writes the topic file of
  // the one metascript there is, named by the cut value (upper-cased).
  std::string CompileRtf() {
    WriteFile(std::string(249, 'Q') + ".SRC", ".TOPIC One\nText.\n");
    Welcome();
    script.Press(1100).Answer(IDOK);
    ExitYes();
    Run();
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
      if (entry.path().extension() == ".RTF") return entry.path().stem().string();
    }
    return "<no topic file>";
  }

  // A command line refused for its length: the value in it.
  std::string RefusedLine(int button, const std::string& before_value) {
    std::string errors = PressCapturingErrors(button);
    EXPECT_TRUE(platform.execs.empty());
    return After(errors, before_value);
  }

  // A value refused before it is used.
  std::string RefusedValue(int button, const std::string& what) {
    std::string errors = PressCapturingErrors(button);
    EXPECT_TRUE(platform.execs.empty());
    // Only the three releases at the end reach the help viewer.
    for (const RecordingPlatform::Help& help : platform.helps) EXPECT_EQ(help.command, HELP_QUIT);
    EXPECT_EQ(errors.rfind(ProgramName() + ": " + what, 0), 0u) << errors;
    EXPECT_NE(errors.find(std::to_string(kLongValue) + " characters, more than 249"),
              std::string::npos)
        << errors;
    return "refused";
  }

  // The text of a field of the configuration dialog as it opens.
  std::string DialogField(int id) {
    std::string text = "<not read>";
    Welcome();
    script.Press(1105).Do("read field", [id, &text](WindowSystem& system) {
      char buffer[1000];
      system.GetDlgItemText(system.ActiveWindow(), id, buffer, sizeof buffer);
      text = buffer;
      return true;
    });
    script.Press(IDCANCEL);
    ExitYes();
    Run();
    return text;
  }

  // The error log the project file names, after a build of a metascript.
  std::string ProjectErrorLog() {
    WriteFile("guide.src", ".TOPIC One\nText.\n");
    SetSetting("Quillmark", "QLK", "guide.src");
    Welcome();
    script.Press(1100).Answer(IDOK);
    ExitYes();
    Run();
    return After(ReadFile("GUIDE.HPJ"), "errorlog = ");
  }

 private:
  std::string PressCapturingErrors(int button) {
    Welcome();
    script.Press(button);
    ExitYes();
    ::testing::internal::CaptureStderr();
    Run();
    return ::testing::internal::GetCapturedStderr();
  }

  // What follows `prefix` in `text`, up to the end of its line.
  static std::string After(const std::string& text, const std::string& prefix) {
    size_t at = text.find(prefix);
    if (at == std::string::npos) return "<not in: " + text + ">";
    at += prefix.size();
    return text.substr(at, text.find_first_of("\r\n", at) - at);
  }
};

struct ReaderCase {
  const char* who;
  const char* section;
  const char* key;
  std::function<std::string(ReaderRun&)> run;  // what the reader got
  size_t cut_to;  // the length the value reaches it with; 0: refused
};

const ReaderCase kReaderCases[] = {
    {"closing of the main window", "Help File", "HELP", &ReaderRun::Closing, 149},
    {"Compile RTF", "Quillmark", "QLK", &ReaderRun::CompileRtf, 249},
    {"Help Compiler", "Help Compiler", "HCP",
     [](ReaderRun& run) { return run.RefusedLine(1101, "hcp.exe "); }, 249},
    {"Error File", "Errorlog", "ERR",
     [](ReaderRun& run) {
       return run.RefusedLine(1108, "notepad.exe " + std::filesystem::current_path().string() + "/");
     },
     249},
    {"Text Editor", "Text Editor", "EDITOR",
     [](ReaderRun& run) { return run.RefusedValue(1109, "not started: "); }, 0},
    {"View Help", "Help File", "HELP",
     [](ReaderRun& run) { return run.RefusedValue(1103, "not shown: "); }, 0},
    {"configuration dialog, name", "Root", "File",
     [](ReaderRun& run) { return run.DialogField(101); }, 8},
    {"configuration dialog, editor", "Text Editor", "EDITOR",
     [](ReaderRun& run) { return run.DialogField(102); }, 149},
    {"project file [OPTIONS]", "Errorlog", "ERR", &ReaderRun::ProjectErrorLog, 14},
};

class SettingsReadersTest : public ::testing::TestWithParam<size_t> {};

TEST_P(SettingsReadersTest, AValueLongerThanTheBufferIsCutOrRefused) {
  const ReaderCase& c = kReaderCases[GetParam()];
  ReaderRun run;
  // Lower-case letters: a build's names show them upper-cased.
  run.Store(c.section, c.key, std::string(kLongValue, 'q'));
  std::string got = c.run(run);
  if (c.cut_to == 0) {
    EXPECT_EQ(got, "refused");
  } else {
    char letter = std::string(c.key) == "QLK" ? 'Q' : 'q';
    EXPECT_EQ(got, std::string(c.cut_to, letter)) << "got " << got.size() << " characters";
  }
}

INSTANTIATE_TEST_SUITE_P(NineReaders, SettingsReadersTest,
                         ::testing::Range<size_t>(0, std::size(kReaderCases)),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                           std::string name;
                           for (char c : std::string(kReaderCases[info.param].who)) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name;
                         });

}  // namespace
