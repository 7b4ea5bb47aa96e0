// A fresh folder for one test: the test runs inside it, its settings file
// lives in it, and a recording platform takes the place of the screen.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/window_system/recording_platform.h"

class TestFolder {
 public:
  TestFolder();
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string previous_directory_;
  std::string previous_config_;
  bool had_config_ = false;
};

// A test that runs in its own folder with a recording platform.
class FolderTest : public ::testing::Test {
 protected:
  TestFolder folder;
  RecordingPlatform platform;
  ScopedPlatform use_platform{platform};
};

void WriteFile(const std::string& name, std::string_view bytes);
std::string ReadFile(const std::string& name);
bool FileExists(const std::string& name);
// The names of the temporary files (".NAME.PID.COUNT.tmp") in `folder`.
std::vector<std::string> TempFilesIn(const std::string& folder);

// The text with every "\n" turned into CR LF, as the written files hold it.
std::string Crlf(std::string_view text);

// What a program of the build printed and how it ended.
struct RunResult {
  int status;  // the exit status; -1 when it did not exit
  std::string out;
  std::string err;
};

// Runs the build's app/PROGRAM with ARGUMENTS (words for the shell) in the
// current folder, with no standard input.
RunResult RunProgram(const std::string& program, const std::string& arguments);
