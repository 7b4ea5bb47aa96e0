#include "help_compiler/replace_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace {

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

using ReplaceFileTest = FolderTest;

TEST_F(ReplaceFileTest, ReplacesTheWholeFileAndLeavesNothingBeside) {
  std::filesystem::create_directory("out");
  WriteFile("out/GUIDE.HLP", "an old and longer help file");
  std::string why;
  ASSERT_TRUE(ReplaceFileContent("out/GUIDE.HLP", "new", why)) << why;
  EXPECT_EQ(ReadFile("out/GUIDE.HLP"), "new");
  EXPECT_EQ(Entries("out"), std::vector<std::string>{"GUIDE.HLP"});
}

// A file of many pieces (more than one call of the system writes), some
// empty, is their bytes in order.
TEST_F(ReplaceFileTest, AFileOfManyPiecesIsTheirBytesInOrder) {
  std::vector<std::string> texts;
  for (int i = 0; i < 3000; ++i) texts.push_back(i % 7 == 0 ? "" : std::to_string(i) + ",");
  std::vector<std::string_view> pieces(texts.begin(), texts.end());
  std::string whole;
  for (const std::string& text : texts) whole += text;
  std::string why;
  ASSERT_TRUE(ReplaceFileContent("MANY.HLP", pieces, why)) << why;
  EXPECT_EQ(ReadFile("MANY.HLP"), whole);
}

// The temporary name carries only part of a long name: an output whose
// name is near the 255-byte limit is written all the same.
TEST_F(ReplaceFileTest, AFileWhoseNameIsNearTheLimitIsWritten) {
  const std::string name = std::string(250, 'A') + ".HLP";
  std::string why;
  ASSERT_TRUE(ReplaceFileContent(name, "new", why)) << why;
  EXPECT_EQ(ReadFile(name), "new");
  EXPECT_EQ(Entries("."), std::vector<std::string>{name});
}

TEST_F(ReplaceFileTest, AFailedRenameLeavesNoTemporaryFile) {
  WriteFile("GUIDE.HLP/inside", "a folder where the file should go");
  std::string why;
  EXPECT_FALSE(ReplaceFileContent("GUIDE.HLP", "new", why));
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(Entries("."), std::vector<std::string>{"GUIDE.HLP"});
  EXPECT_EQ(ReadFile("GUIDE.HLP/inside"), "a folder where the file should go");
}

// On a full disk the old file stays as it was, with nothing beside it:
// written in one go, or in parts, one of them on the writing thread.
TEST_F(ReplaceFileTest, OnAFullDiskTheOldFileStaysAsItWas) {
  std::filesystem::create_directory("disk");
  if (::mount("tmpfs", "disk", "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "mounting a tmpfs is not allowed here";
  }
  const std::string big(256 * 1024, 'x');
  std::vector<std::function<bool(std::string&)>> ways = {
      [&](std::string& why) { return ReplaceFileContent("disk/GUIDE.HLP", big, why); },
      [&](std::string& why) {
        FileReplacement replacement("disk/GUIDE.HLP");
        replacement.StartWriting(16, {big});
        replacement.Write(0, {"head"});
        return replacement.Replace(why);
      }};
  for (std::size_t w = 0; w < ways.size(); ++w) {
    SCOPED_TRACE(w);
    WriteFile("disk/GUIDE.HLP", "the previous help file");
    std::string why;
    EXPECT_FALSE(ways[w](why));
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(ReadFile("disk/GUIDE.HLP"), "the previous help file");
    EXPECT_EQ(Entries("disk"), std::vector<std::string>{"GUIDE.HLP"});
  }
  ::umount2("disk", MNT_DETACH);
}

// A part written on a thread of its own while the caller writes another:
// the file is both at their offsets, and takes the old one's place only
// on Replace.
TEST_F(ReplaceFileTest, PartsWrittenInStepsMakeTheFileOnReplace) {
  WriteFile("GUIDE.HLP", "the previous help file");
  std::string middle(300000, 'm');
  std::vector<std::string_view> started;
  for (std::size_t at = 0; at < middle.size(); at += 1000) started.push_back(std::string_view(middle).substr(at, 1000));
  std::string why;
  {
    FileReplacement replacement("GUIDE.HLP");
    replacement.StartWriting(4, started);
    replacement.Write(4 + middle.size(), {"tail"});
    replacement.Write(0, {"head"});
    EXPECT_EQ(ReadFile("GUIDE.HLP"), "the previous help file");
    ASSERT_TRUE(replacement.Replace(why)) << why;
  }
  EXPECT_EQ(ReadFile("GUIDE.HLP"), "head" + middle + "tail");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"GUIDE.HLP"});
}

// A build that fails after it began to write leaves the old file, and
// nothing beside it.
TEST_F(ReplaceFileTest, AReplacementDroppedBeforeReplaceLeavesTheOldFile) {
  WriteFile("GUIDE.HLP", "the previous help file");
  std::string part(100000, 'p');
  {
    FileReplacement replacement("GUIDE.HLP");
    replacement.StartWriting(16, {part});
  }
  EXPECT_EQ(ReadFile("GUIDE.HLP"), "the previous help file");
  EXPECT_EQ(Entries("."), std::vector<std::string>{"GUIDE.HLP"});
}

}  // namespace
