// Cutting settings by UTF-8 characters: ASCII and stray bytes cut as bytes
// do, a character is never split.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/profile.h"
#include "platform/os/utf8_cut.h"
#include "tests/support/test_folder.h"

namespace {

struct CutCase {
  const char* text;
  size_t characters;
  const char* expected;
};

const CutCase kCutCases[] = {
    {"instructions", 8, "instruct"},
    {"guide", 8, "guide"},
    {"", 8, ""},
    {"Straße_1", 8, "Straße_1"},            // 9 bytes, 8 characters
    {"Straße_12", 8, "Straße_1"},
    {"aéééééééé", 5, "aéééé"},
    {"日本語のヘルプ", 3, "日本語"},
    {"\U0001F600\U0001F600x", 2, "\U0001F600\U0001F600"},
    // Bytes that begin no well-formed sequence count one each.
    {"\xE9t\xE9_notes", 4, "\xE9t\xE9_"},  // Latin-1
    {"\xC3(abc", 2, "\xC3("},               // a lead byte without its continuation
    {"\xC0\xAF" "ab", 2, "\xC0\xAF"},       // an overlong form
    {"\xED\xA0\x80z", 3, "\xED\xA0\x80"},   // an encoded surrogate
    {"\xF4\x90\x80\x80z", 4, "\xF4\x90\x80\x80"},  // past U+10FFFF
    {"ab\xE2\x82", 3, "ab\xE2"},            // a sequence cut short by the end
};

TEST(Utf8CutTest, CountsCharacters) {
  for (const CutCase& c : kCutCases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_EQ(text.substr(0, Utf8Prefix(text, c.characters)), c.expected);
    std::string buffer = text;
    Utf8Cut(buffer.data(), c.characters);
    EXPECT_STREQ(buffer.c_str(), c.expected);
  }
}

struct BytesCase {
  const char* text;
  size_t bytes;
  const char* expected;
};

const BytesCase kBytesCases[] = {
    {"instructions", 8, "instruct"},
    {"Straße_1", 5, "Stra"},          // 'ß' would need bytes 5 and 6
    {"Straße_1", 6, "Straß"},
    {"\U0001F600x", 3, ""},
    {"\xE9\xE9\xE9", 2, "\xE9\xE9"},  // stray bytes cut anywhere
    {"short", 99, "short"},
};

TEST(Utf8CutTest, ABufferOfBytesNeverEndsInsideACharacter) {
  for (const BytesCase& c : kBytesCases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    EXPECT_EQ(text.substr(0, Utf8PrefixBytes(text, c.bytes)), c.expected);
  }
}

TEST(Utf8CutTest, EveryCharacterFitsTheCapacity) {
  std::string widest;
  for (int i = 0; i < 8; ++i) widest += "\U0001F600";
  EXPECT_EQ(Utf8Prefix(widest, 8) + 1, static_cast<size_t>(Utf8Capacity(9)));
}

class Utf8ProfileTest : public FolderTest {};

TEST_F(Utf8ProfileTest, AReadIntoASmallBufferSplitsNoCharacter) {
  std::string file = folder.path() + "/cut.ini";
  WriteFile(file, "[Root]\nFile=aé\U0001F600\n");
  char buffer[6];
  for (int capacity : {2, 3, 4, 5, 6}) {
    SCOPED_TRACE(capacity);
    int count = GetPrivateProfileString("Root", "File", "", buffer, capacity, file);
    std::string expected = capacity < 4 ? "a" : capacity < 7 ? "aé" : "aé\U0001F600";
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(count, static_cast<int>(expected.size()));
  }
}

}  // namespace
