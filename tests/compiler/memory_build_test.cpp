// A build on files kept in memory (as the metascript fuzz target runs it)
// against the same build on disk: the same result, the same messages, the
// same outputs, and the same refusals, which rest on the files' identities.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "compiler/build_driver.h"
#include "platform/os/memory_files.h"
#include "tests/support/test_folder.h"

namespace {

struct Source {
  std::string name;
  std::string bytes;
};

struct Case {
  const char* what;
  std::vector<Source> sources;  // the first is built
};

std::string Example(const char* name) {
  return ReadFile(std::string(QUILLMARK_SOURCE_DIR) + "/examples/" + name);
}

const char* const kOutputs[] = {"GUIDE.RTF", "GUIDE.HHH", "GUIDE.HPJ"};

struct Outcome {
  int result = 0;
  std::vector<unsigned> codes;
  std::vector<std::string> outputs;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

// Builds the case's first source beside earlier outputs, with `platform`;
// `read` gives an output's bytes afterwards.
template <typename Read>
Outcome Build(const Case& test, RecordingPlatform& platform, Read read) {
  Outcome outcome;
  {
    ScopedPlatform use(platform);
    outcome.result = MakeHelp(test.sources.front().name);
  }
  outcome.codes = platform.Codes();
  for (const char* output : kOutputs) outcome.outputs.push_back(read(output));
  return outcome;
}

TEST(MemoryBuildTest, BuildsAsOnDisk) {
  const Case cases[] = {
      {"the example", {{"guide.src", Example("guide.src")}, {"reference.src", Example("reference.src")}}},
      {"an include of its own topic file", {{"guide.src", ".TOPIC a\nText\n.INCLUDE guide.rtf\n"}}},
      {"an include of its header by another spelling", {{"guide.src", ".TOPIC a\n.INCLUDE ./Guide.HHH\n"}}},
      {"a missing include", {{"guide.src", ".TOPIC a\n.INCLUDE nowhere.src\n"}}},
      {"an include loop", {{"guide.src", ".TOPIC a\n.INCLUDE b.src\n"}, {"b.src", ".INCLUDE GUIDE.SRC\n"}}},
      {"a folder in the header's place", {{"guide.src", ".TOPIC a\n"}, {"GUIDE.HHH/x", ""}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    TestFolder folder;
    MemoryFiles memory;
    for (const Source& source : test.sources) {
      std::string parent = std::filesystem::path(source.name).parent_path();
      if (!parent.empty()) {
        std::filesystem::create_directory(parent);
        memory.MakeFolder(parent);
      }
      WriteFile(source.name, source.bytes);
      memory.Put(source.name, source.bytes);
    }
    for (const char* output : kOutputs) {
      if (FileExists(output)) continue;
      WriteFile(output, "earlier\r\n");
      memory.Put(output, "earlier\r\n");
    }
    RecordingPlatform disk_platform;
    Outcome on_disk = Build(test, disk_platform, [](const char* name) { return ReadFile(name); });
    RecordingPlatform memory_platform;
    UseFileLayer(&memory);
    Outcome in_memory = Build(test, memory_platform, [&memory](const char* name) {
      std::string bytes;
      memory.Get(name, bytes);
      return bytes;
    });
    UseFileLayer(nullptr);
    EXPECT_EQ(in_memory.result, on_disk.result);
    EXPECT_EQ(in_memory.codes, on_disk.codes);
    EXPECT_EQ(in_memory.outputs, on_disk.outputs);
    // No temporary file is left in either.
    EXPECT_TRUE(TempFilesIn(".").empty());
    std::vector<std::string> names;
    memory.ListFolder(".", names);
    for (const std::string& name : names) EXPECT_NE(name[0], '.') << name;
  }
}

}  // namespace
