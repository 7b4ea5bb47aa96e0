#include "platform/os/mapped_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/test_folder.h"

namespace {

using MappedFileTest = FolderTest;

// Pages given back are read again from the file: the bytes stay the same,
// whatever part is released, aligned or not, up to and past the end.
TEST_F(MappedFileTest, BytesGivenBackAreReadAgainFromTheFile) {
  std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::string bytes;
  for (std::size_t i = 0; i < 5 * page + 123; ++i) bytes += static_cast<char>('a' + i * 7 % 26);
  WriteFile("BIG.RTF", bytes);
  MappedFile mapped;
  ASSERT_TRUE(mapped.Map("BIG.RTF"));
  ASSERT_EQ(mapped.Bytes(), bytes);
  struct {
    std::size_t begin, end;
  } parts[] = {{0, 10}, {1, page + 1}, {page, 3 * page}, {2 * page + 5, bytes.size()}, {0, bytes.size() + page}};
  for (const auto& part : parts) {
    mapped.Release(part.begin, part.end);
    EXPECT_EQ(mapped.Bytes(), bytes) << part.begin << ".." << part.end;
  }
}

TEST_F(MappedFileTest, AnEmptyFileMapsToNoBytesAndAMissingOneFails) {
  WriteFile("EMPTY.RTF", "");
  MappedFile empty;
  EXPECT_TRUE(empty.Map("EMPTY.RTF"));
  EXPECT_TRUE(empty.Bytes().empty());
  empty.Release(0, 10);
  MappedFile missing;
  EXPECT_FALSE(missing.Map("MISSING.RTF"));
  MappedFile folder_name;
  EXPECT_FALSE(folder_name.Map("."));
}

}  // namespace
