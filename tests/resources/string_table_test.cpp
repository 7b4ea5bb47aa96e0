// The string table, text by text, each written out here as the messages are
// to read: a lost or moved line break, a changed word or a cut end shows.
#include "resources/string_table.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/platform.h"

namespace {

struct StringCase {
  unsigned id;
  const char* text;
};

const StringCase kStrings[] = {
    {1, "Quillmark v3.1"},
    {2, "You must first configure\nQuillmark v3.1 Deskrow\nbefore attempting to compile\nyour "
        "Quillmark source file.\nYour source file and all\nrelated files must be in\nthe same "
        "directory as\nQuillmark v3.1."},
    {8, "Quillmark v3.1 error...\nUnable to write to HPJ file."},
    {9, "Quillmark v3.1 error...\nUnable to write to output file."},
    {10, "Quillmark v3.1 error...\nUnable to open script file."},
    {11, "Quillmark v3.1 error...\nUnable to create output file."},
    {12, "Quillmark v3.1 error...\nUnable to create Header file."},
    {13, "Quillmark v3.1 error...\nUnable to create HPJ file."},
    {14, "Quillmark v3.1 error...\nInput and output files have the same name."},
    {15, "Quillmark v3.1 error...\nUnable to write to Header file."},
    {16, "Success!\nTopic file, HPJ file, and Header file\nsuccessfully created!"},
};

TEST(StringTableTest, EveryMessageReadsAsWritten) {
  for (const StringCase& c : kStrings) {
    SCOPED_TRACE("id " + std::to_string(c.id));
    EXPECT_EQ(StringTableEntry(c.id), c.text);
    // As the message boxes load them: the text (200) and caption (50) buffers hold them whole.
    char buffer[200];
    EXPECT_EQ(LoadString(nullptr, c.id, buffer, c.id == 1 ? 50 : 200),
              static_cast<int>(std::string(c.text).size()));
    EXPECT_STREQ(buffer, c.text);
  }
}

TEST(StringTableTest, IdsWithoutAMessageAreEmpty) {
  for (unsigned id : {0u, 3u, 4u, 5u, 6u, 7u}) EXPECT_EQ(StringTableEntry(id), "") << id;
}

}  // namespace
