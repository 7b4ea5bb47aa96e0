// The two help buttons and the system menu's two help items open the
// product's own help files, which the build writes to <build>/share/quillmark/,
// in the help viewer: a stand-in winhlp32, first on PATH, records what it was
// started on. This test program runs in <build>/tests, one folder below the
// build's share/ as the programs in <build>/app are, and in a folder of its
// own that holds no help file, so the files are found beside the program.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/desktop/shell_driver.h"

namespace {

// One start of the viewer: its pid and its arguments.
struct ViewerStart {
  int pid = 0;
  std::vector<std::string> args;
};

// A winhlp32 of its own folder put first on PATH while it lives. Each start
// appends a line "PID<TAB>ARG..." to its log, then runs `then`.
class StandInViewer {
 public:
  explicit StandInViewer(const std::string& then) {
    char folder[] = "/tmp/qlk-viewer-XXXXXX";
    folder_ = ::mkdtemp(folder);
    log_ = folder_ + "/starts.log";
    std::ofstream(folder_ + "/winhlp32") << "#!/bin/sh\nline=$$\nfor a in \"$@\"; do line=\"$line\t$a\"; done\n"
                                         << "printf '%s\\n' \"$line\" >> '" << log_ << "'\n"
                                         << then << "\n";
    ::chmod((folder_ + "/winhlp32").c_str(), 0755);
    if (const char* path = std::getenv("PATH")) saved_path_ = path;
    ::setenv("PATH", (folder_ + ":" + saved_path_.value_or("/usr/bin:/bin")).c_str(), 1);
  }
  ~StandInViewer() {
    if (saved_path_) {
      ::setenv("PATH", saved_path_->c_str(), 1);
    } else {
      ::unsetenv("PATH");
    }
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }

  std::vector<ViewerStart> Starts() const {
    std::vector<ViewerStart> starts;
    std::ifstream log(log_);
    for (std::string line; std::getline(log, line);) {
      std::istringstream fields(line);
      std::string field;
      ViewerStart start;
      if (!std::getline(fields, field, '\t')) continue;
      start.pid = std::stoi(field);
      while (std::getline(fields, field, '\t')) start.args.push_back(field);
      starts.push_back(start);
    }
    return starts;
  }

 private:
  std::string folder_;
  std::string log_;
  std::optional<std::string> saved_path_;
};

bool Running(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z' &&
         text[close + 2] != 'X';
}

bool WaitUntilGone(int pid) {
  for (int i = 0; i < 500 && Running(pid); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return !Running(pid);
}

// Where the build put the product's help files.
std::string BuiltHelpFile(const std::string& name) {
  char build[PATH_MAX];
  if (::realpath(QUILLMARK_BINARY_DIR, build) == nullptr) return "";
  return std::string(build) + "/share/quillmark/" + name;
}

std::string FirstBytes(const std::string& path, size_t count) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(count, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(count));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return bytes;
}

// Waits for the viewer's start number `count`, and for it to have ended, so
// that the next request for the same file starts a viewer of its own.
ShellDriver::Step ViewerStartedAndEnded(const StandInViewer& viewer, size_t count) {
  return [&viewer, count] {
    std::vector<ViewerStart> starts = viewer.Starts();
    return starts.size() >= count && !Running(starts[count - 1].pid);
  };
}

TEST(HelpButtons, BothButtonsAndBothMenuItemsOpenTheBuiltHelpFiles) {
  StandInViewer viewer("exit 0");
  ShellDriver driver(ShellDriver::Programs::Started);
  // The two buttons first, then the two system-menu items.
  struct Way {
    const char* what;
    const char* item;  // of the system menu
    std::string file;
  };
  const std::vector<Way> ways = {
      {"press Quillmark Help", nullptr, "quilmk31.hlp"},
      {"press Deskrow Help", nullptr, "qlkshell.hlp"},
      {"choose the product's help from the system menu", "Quill&mark v3.1 Help", "quilmk31.hlp"},
      {"choose the shell's help from the system menu", "&Deskrow Help", "qlkshell.hlp"},
  };
  DismissWelcome(driver)
      .Then(ways[0].what, ClickMainButton(driver, 1102))
      .Then("the viewer started", ViewerStartedAndEnded(viewer, 1))
      .Then(ways[1].what, ClickMainButton(driver, 1104))
      .Then("the viewer started", ViewerStartedAndEnded(viewer, 2));
  for (size_t way = 2; way < ways.size(); ++way) {
    const char* item = ways[way].item;
    driver.Then("right-click the window", RightClickMainWindow(driver))
        .Then(ways[way].what, [item] { return ShellDriver::ChooseMenuItem(item); })
        .Then("the viewer started", ViewerStartedAndEnded(viewer, way + 1));
  }
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);

  std::vector<ViewerStart> starts = viewer.Starts();
  ASSERT_EQ(starts.size(), ways.size());
  for (size_t way = 0; way < ways.size(); ++way) {
    SCOPED_TRACE(ways[way].what);
    std::string expected = BuiltHelpFile(ways[way].file);
    EXPECT_EQ(starts[way].args, std::vector<std::string>{expected});
    EXPECT_EQ(FirstBytes(expected, 4), std::string("\x3F\x5F\x03\x00", 4)) << "a help file's magic number";
  }
}

// The release at exit names the files as the presses did, and so ends the
// viewers that they started.
TEST(HelpButtons, TheViewersOfBothHelpFilesEndWithTheProgram) {
  StandInViewer viewer("exec sleep 30");
  ShellDriver driver(ShellDriver::Programs::Started);
  DismissWelcome(driver)
      .Then("press Quillmark Help", ClickMainButton(driver, 1102))
      .Then("press Deskrow Help", ClickMainButton(driver, 1104))
      .Then("both viewers run", [&] {
        std::vector<ViewerStart> starts = viewer.Starts();
        return starts.size() == 2 && Running(starts[0].pid) && Running(starts[1].pid);
      });
  EndWithExit(driver);
  EXPECT_EQ(driver.Run(), 0);
  std::vector<ViewerStart> starts = viewer.Starts();
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_EQ(starts[0].args, std::vector<std::string>{BuiltHelpFile("quilmk31.hlp")});
  EXPECT_EQ(starts[1].args, std::vector<std::string>{BuiltHelpFile("qlkshell.hlp")});
  for (const ViewerStart& start : starts) EXPECT_TRUE(WaitUntilGone(start.pid)) << start.pid;
}

}  // namespace
