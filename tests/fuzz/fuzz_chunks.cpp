// libFuzzer target: the reading in chunks against the reading in one piece.
// Each input (cut at \x01 bytes into a.src, b.src and c.src, as for
// fuzz_metascript) is built with blocks of 256 KB, where it is one chunk
// read on the pass's own thread, and again with blocks of 64, 7 and 1 bytes,
// where it is made in many chunks on the worker threads; every build must
// give the same result, the same messages and the same bytes. The files are
// kept in memory (MemoryFiles), so the reading on several threads is all
// that costs.
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/build_driver.h"
#include "platform/os/memory_files.h"
#include "platform/os/text_chunk.h"
#include "platform/window_system/recording_platform.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

const char* const kFiles[] = {"a.src", "b.src", "c.src"};
const char* const kOutputs[] = {"A.RTF", "A.HHH", "A.HPJ"};
constexpr size_t kBlockSizes[] = {size_t{1} << 18, 64, 7, 1};

struct Outcome {
  int result = 0;
  std::vector<unsigned> codes;
  std::vector<std::string> outputs;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome BuildWithBlocks(MemoryFiles& files, size_t block_size) {
  for (const char* name : kOutputs) files.Unlink(name);
  TextChunk::SetBlockSize(block_size);
  RecordingPlatform platform;
  Outcome outcome;
  {
    ScopedPlatform use(platform);
    outcome.result = MakeHelp("a");
  }
  outcome.codes = platform.Codes();
  for (const char* name : kOutputs) files.Get(name, outcome.outputs.emplace_back());
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The settings, which the build reads, come from a folder of the
  // target's own.
  static SettingsFolder settings;
  static MemoryFiles files;
  UseFileLayer(&files);
  std::string_view input(reinterpret_cast<const char*>(data), size);
  for (const char* name : kFiles) files.Put(name, Part(input));
  const Outcome whole = BuildWithBlocks(files, kBlockSizes[0]);
  for (size_t i = 1; i < std::size(kBlockSizes); ++i) {
    Check(BuildWithBlocks(files, kBlockSizes[i]) == whole, "every block size gives the same build");
  }
  TextChunk::SetBlockSize(TextChunk::kBlockSize);
  UseFileLayer(nullptr);
  return 0;
}
