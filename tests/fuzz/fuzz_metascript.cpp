// libFuzzer target: the check and a whole build (MakeHelp) of arbitrary
// metascript bytes.
//
// The input is cut at each \x01 byte into the metascript a.src and the files
// b.src and c.src, which it may include; everything runs in one fresh folder
// with a recording platform, so nothing is shown. Besides not crashing or
// hanging, a build must keep its promises: one message for a failure and
// none for a success, and every line end written as CR LF.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "compiler/build_driver.h"
#include "compiler/script_check.h"
#include "platform/window_system/recording_platform.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const kFiles[] = {"a.src", "b.src", "c.src"};
const char* const kOutputs[] = {"A.RTF", "A.HHH", "A.HPJ"};

// The target's work folder, which also holds the settings. A run goes into
// it and comes back, since libFuzzer reads its corpus by relative names.
class BuildFolder {
 public:
  BuildFolder() { ::setenv("XDG_CONFIG_HOME", (folder_.path() + "/config").c_str(), 1); }
  void Enter() {
    back_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (back_ < 0 || ::chdir(folder_.path().c_str()) != 0) std::abort();
  }
  void Leave() {
    if (::fchdir(back_) != 0) std::abort();
    ::close(back_);
  }

 private:
  WorkFolder folder_;
  int back_ = -1;
};

bool EveryLineEndIsCrLf(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    bool cr = text[i] == '\r', lf = text[i] == '\n';
    if (cr && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (lf && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BuildFolder folder;
  folder.Enter();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const char* name : kFiles) WriteBytes(name, Part(input));
  for (const char* name : kOutputs) std::remove(name);

  RecordingPlatform platform;
  ScopedPlatform use(platform);
  // The check that quillmark compile runs: it reads what the build reads
  // and shows nothing itself.
  for (const ScriptWarning& warning : CheckMetascript("A.SRC")) {
    Check(warning.line >= 1 && !warning.file.empty() && !warning.text.empty(), "a warning names its line");
  }
  Check(platform.messages.empty(), "the check shows no message");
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
