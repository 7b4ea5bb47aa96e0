// libFuzzer target: the check and a whole build (MakeHelp) of arbitrary
// metascript bytes.
//
// The input is cut at each \x01 byte into the metascript A.SRC and the files
// b.src and c.src, which it may include; everything runs in one folder in
// memory with a recording platform, so nothing is shown, and beside the
// outputs of an earlier build, which a script may include. Besides not
// crashing or hanging, a build must keep its promises: one message for a
// failure and none for a success; after a failure the earlier outputs as
// they were; every line end written as CR LF; and no more output than 64
// bytes for each byte of input besides what the empty metascript gives.
// The inputs are small: each file is read in one block, on one thread (the
// reading in chunks is fuzz_chunks' matter).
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

// The metascript spelled as the build spells it, so that each pass finds it
// at once, without a search of the folder.
const char* const kFiles[] = {"A.SRC", "b.src", "c.src"};
const char* const kOutputs[] = {"A.RTF", "A.HHH", "A.HPJ"};
const char* const kEarlier[] = {"{\\rtf1 earlier}\r\n", "#define EARLIER 1\r\n", "[OPTIONS]\r\n"};

size_t OutputSize() {
  size_t size = 0;
  for (const char* name : kOutputs) size += ReadBytes(name).size();
  return size;
}

bool EveryLineEndIsCrLf(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i) {
    bool cr = text[i] == '\r', lf = text[i] == '\n';
    if (cr && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (lf && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return true;
}

}  // namespace

// Builds `input` beside the earlier outputs; what MakeHelp returned.
int Build(std::string_view input, RecordingPlatform& platform) {
  for (const char* name : kFiles) WriteBytes(name, Part(input));
  for (size_t i = 0; i < std::size(kOutputs); ++i) WriteBytes(kOutputs[i], kEarlier[i]);
  ScopedPlatform use(platform);
  // The check that quillmark compile runs: it reads what the build reads
  // and shows nothing itself.
  for (const ScriptWarning& warning : CheckMetascript("A.SRC")) {
    Check(warning.line >= 1 && !warning.file.empty() && !warning.text.empty(), "a warning names its line");
  }
  Check(platform.messages.empty(), "the check shows no message");
  return MakeHelp("a");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static BuildFolder folder;
  folder.Enter();
  static const size_t empty_output = [] {
    RecordingPlatform platform;
    Check(Build("", platform) == 1, "the empty metascript builds");
    return OutputSize();
  }();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  RecordingPlatform platform;
  int result = Build(input, platform);
  Check(result == 0 || result == 1, "MakeHelp returns 0 or 1");
  Check(platform.messages.size() == (result == 1 ? 0u : 1u), "one message for a failure, none for a success");
  Check(platform.capture() == nullptr, "the capture is released");
  if (result == 1) {
    for (const char* name : kOutputs) Check(EveryLineEndIsCrLf(ReadBytes(name)), "CR LF line ends");
    Check(OutputSize() <= 64 * size + empty_output, "at most 64 bytes of output a byte of input");
  } else {
    for (size_t i = 0; i < std::size(kOutputs); ++i) {
      Check(ReadBytes(kOutputs[i]) == kEarlier[i], "a failed build leaves the earlier outputs");
    }
  }
  folder.Leave();
  return 0;
}
