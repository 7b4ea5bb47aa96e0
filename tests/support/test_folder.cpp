#include "tests/support/test_folder.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

TestFolder::TestFolder() {
  char pattern[] = "/tmp/quillmark-test-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  if (made == nullptr) std::abort();
  path_ = made;
  previous_directory_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
  if (const char* config = std::getenv("XDG_CONFIG_HOME")) {
    had_config_ = true;
    previous_config_ = config;
  }
  ::setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
}

TestFolder::~TestFolder() {
  std::filesystem::current_path(previous_directory_);
  if (had_config_) {
    ::setenv("XDG_CONFIG_HOME", previous_config_.c_str(), 1);
  } else {
    ::unsetenv("XDG_CONFIG_HOME");
  }
  std::error_code ignored;
  // Folders made read-only by a test must be writable again to be removed.
  for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored)) {
    if (entry.is_directory(ignored)) ::chmod(entry.path().c_str(), 0755);
  }
  ::chmod(path_.c_str(), 0755);
  std::filesystem::remove_all(path_, ignored);
}

void WriteFile(const std::string& name, std::string_view bytes) {
  std::filesystem::path path(name);
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool FileExists(const std::string& name) {
  struct stat info;
  return ::stat(name.c_str(), &info) == 0;
}

std::vector<std::string> TempFilesIn(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code ignored;
  for (auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
    std::string name = entry.path().filename().string();
    if (name.starts_with(".") && name.ends_with(".tmp")) names.push_back(name);
  }
  return names;
}

std::string Crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

RunResult RunProgram(const std::string& program, const std::string& arguments) {
  std::string command = std::string(QUILLMARK_BINARY_DIR) + "/app/" + program + " " + arguments +
                        " >stdout.txt 2>stderr.txt </dev/null";
  int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile("stdout.txt"), ReadFile("stderr.txt")};
}
