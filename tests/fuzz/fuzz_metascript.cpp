// libFuzzer target: a whole build (MakeHelp) of arbitrary metascript bytes.
//
// The input is cut at each \x01 byte into the metascript a.src and the files
// b.src and c.src, which it may include; everything runs in one fresh folder
// with a recording platform, so nothing is shown. Besides not crashing or
// hanging, a build must keep its promises: one message for a failure and
// none for a success, and every line end written as CR LF.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "compiler/build_driver.h"
#include "platform/recording_platform.h"

namespace {

const char* const kFiles[] = {"a.src", "b.src", "c.src"};
const char* const kOutputs[] = {"A.RTF", "A.HHH", "A.HPJ"};

// The folder the target works in, made once per process in memory-backed
// /dev/shm where there is one, and removed at exit. A run goes into it and
// comes back, since libFuzzer reads its corpus by relative names.
class WorkFolder {
 public:
  WorkFolder() {
    std::error_code ignored;
    path_ = std::filesystem::is_directory("/dev/shm", ignored) ? "/dev/shm/quillmark-fuzz-XXXXXX"
                                                             : "/tmp/quillmark-fuzz-XXXXXX";
    if (::mkdtemp(path_.data()) == nullptr) std::abort();
    ::setenv("XDG_CONFIG_HOME", (path_ + "/config").c_str(), 1);
  }
  ~WorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  void Enter() {
    back_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (back_ < 0 || ::chdir(path_.c_str()) != 0) std::abort();
  }
  void Leave() {
    if (::fchdir(back_) != 0) std::abort();
    ::close(back_);
  }

 private:
  std::string path_;
  int back_ = -1;
};

void WriteBytes(const char* name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadBytes(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool EveryLineEndIsCrLf(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    bool cr = text[i] == '\r', lf = text[i] == '\n';
    if (cr && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (lf && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

void Check(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "broken promise: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static WorkFolder folder;
  folder.Enter();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const char* name : kFiles) {
    size_t cut = std::min(input.find('\x01'), input.size());
    WriteBytes(name, input.substr(0, cut));
    input.remove_prefix(std::min(cut + 1, input.size()));
  }
  for (const char* name : kOutputs) std::remove(name);

  RecordingPlatform platform;
  ScopedPlatform use(platform);
  int result = MakeHelp("a");
  Check(result == 0 || result == 1, "MakeHelp returns 0 or 1");
  Check(platform.messages.size() == (result == 1 ? 0u : 1u), "one message for a failure, none for a success");
  Check(platform.capture() == nullptr, "the capture is released");
  if (result == 1) {
    for (const char* name : kOutputs) Check(EveryLineEndIsCrLf(ReadBytes(name)), "CR LF line ends");
  }
  folder.Leave();
  return 0;
}
