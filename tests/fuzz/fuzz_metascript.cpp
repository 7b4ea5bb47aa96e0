// libFuzzer target: the check and a whole build (MakeHelp) of arbitrary
// metascript bytes.
//
// The input is cut at each \x01 byte into the metascript A.SRC and the files
// b.src and c.src, which it may include; the build runs on files kept in
// memory (MemoryFiles), with a recording platform, so nothing is shown or
// written to disk, beside the outputs of an earlier build, which a script
// may include. Besides not crashing or hanging, a build must keep its
// promises: one message for a failure and none for a success; after a
// failure the earlier outputs as they were; no temporary file left behind
// and no file left open; every line end written as CR LF; and no more
// output than 64 bytes for each byte of input besides what the empty
// metascript gives. The inputs are small: each file is read in one block,
// on one thread (the reading in chunks is fuzz_chunks' matter).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/build_driver.h"
#include "compiler/script_check.h"
#include "platform/os/memory_files.h"
#include "platform/window_system/recording_platform.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The metascript spelled as the build spells it, so that each pass finds it
// at once, without a search of the folder.
const char* const kFiles[] = {"A.SRC", "b.src", "c.src"};
const char* const kOutputs[] = {"A.RTF", "A.HHH", "A.HPJ"};
const char* const kEarlier[] = {"{\\rtf1 earlier}\r\n", "#define EARLIER 1\r\n", "[OPTIONS]\r\n"};

// The outputs as they are now, read into buffers kept from input to input.
struct Outputs {
  std::string bytes[std::size(kOutputs)];
  void Read(MemoryFiles& files) {
    for (size_t i = 0; i < std::size(kOutputs); ++i) files.Get(kOutputs[i], bytes[i]);
  }
  size_t size() const {
    size_t size = 0;
    for (const std::string& output : bytes) size += output.size();
    return size;
  }
};

// Found line by line with memchr, since the target's own loops are
// instrumented too.
bool EveryLineEndIsCrLf(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  for (const char* cr = begin; (cr = static_cast<const char*>(std::memchr(cr, '\r', end - cr))); ++cr) {
    if (cr + 1 == end || cr[1] != '\n') return false;
  }
  for (const char* lf = begin; (lf = static_cast<const char*>(std::memchr(lf, '\n', end - lf))); ++lf) {
    if (lf == begin || lf[-1] != '\r') return false;
  }
  return true;
}

// Whether the folder holds only the build's inputs and outputs.
bool OnlyInputsAndOutputs(MemoryFiles& files) {
  static std::vector<std::string> names;
  files.ListFolder(".", names);
  for (const std::string& name : names) {
    if (std::find(std::begin(kFiles), std::end(kFiles), name) == std::end(kFiles) &&
        std::find(std::begin(kOutputs), std::end(kOutputs), name) == std::end(kOutputs)) {
      return false;
    }
  }
  return true;
}

}  // namespace

// A use after free is found while the freed block waits in the sanitizer's
// quarantine. A build of an input of at most 8 KB allocates and frees some
// 20 to 50 KB (its files stay in MemoryFiles), so 4 MB still holds the
// blocks of the last hundred builds or so; a larger quarantine, cycled
// through every few thousand inputs, kept each allocation on memory out of
// the caches (the default 256 MB also faulted in new pages while it filled;
// 16 MB cost about 5 % of the builds a second against 4).
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=4"; }

// Builds `input` beside the earlier outputs; what MakeHelp returned. The
// earlier outputs are written again only when a build replaced them.
int Build(std::string_view input, MemoryFiles& files, RecordingPlatform& platform, bool& earlier_in_place) {
  for (const char* name : kFiles) files.Put(name, Part(input));
  if (!earlier_in_place) {
    for (size_t i = 0; i < std::size(kOutputs); ++i) files.Put(kOutputs[i], kEarlier[i]);
  }
  ScopedPlatform use(platform);
  // The check that quillmark compile runs: it reads what the build reads
  // and shows nothing itself.
  for (const ScriptWarning& warning : CheckMetascript("A.SRC")) {
    Check(warning.line >= 1 && !warning.file.empty() && !warning.text.empty(), "a warning names its line");
  }
  Check(platform.messages.empty(), "the check shows no message");
  int result = MakeHelp("a");
  earlier_in_place = result != 1;
  return result;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The settings, which the build reads, come from a folder of the
  // target's own.
  static SettingsFolder settings;
  static MemoryFiles files;
  static Outputs outputs;
  static bool earlier_in_place = false;
  UseFileLayer(&files);
  static const size_t empty_output = [] {
    RecordingPlatform platform;
    Check(Build("", files, platform, earlier_in_place) == 1, "the empty metascript builds");
    outputs.Read(files);
    return outputs.size();
  }();
  std::string_view input(reinterpret_cast<const char*>(data), size);
  // One platform for every input, its records emptied, so that each build
  // costs no allocation of its own for them.
  static RecordingPlatform platform;
  platform.calls.clear();
  platform.messages.clear();
  int result = Build(input, files, platform, earlier_in_place);
  Check(result == 0 || result == 1, "MakeHelp returns 0 or 1");
  Check(platform.messages.size() == (result == 1 ? 0u : 1u), "one message for a failure, none for a success");
  Check(platform.capture() == nullptr, "the capture is released");
  Check(OnlyInputsAndOutputs(files), "no temporary file is left");
  Check(files.OpenCount() == 0, "every file the build opened is closed");
  outputs.Read(files);
  if (result == 1) {
    for (const std::string& output : outputs.bytes) Check(EveryLineEndIsCrLf(output), "CR LF line ends");
    Check(outputs.size() <= 64 * size + empty_output, "at most 64 bytes of output a byte of input");
  } else {
    for (size_t i = 0; i < std::size(kOutputs); ++i) {
      Check(outputs.bytes[i] == kEarlier[i], "a failed build leaves the earlier outputs");
    }
  }
  UseFileLayer(nullptr);
  return 0;
}
