// The program's string table: message texts and their caption, by id.
#pragma once

#include <string_view>

// The text of string `id`, or an empty view for an id the table lacks.
std::string_view StringTableEntry(unsigned id);

// The ids of the string table, named for the code that shows them.
enum StringId : unsigned {
  IDS_CAPTION = 1,
  IDS_CONFIGURE_FIRST = 2,
  IDS_HPJ_WRITE = 8,
  IDS_OUTPUT_WRITE = 9,
  IDS_SCRIPT_OPEN = 10,
  IDS_OUTPUT_CREATE = 11,
  IDS_HEADER_CREATE = 12,
  IDS_HPJ_CREATE = 13,
  IDS_SAME_NAME = 14,
  IDS_HEADER_WRITE = 15,
  IDS_SUCCESS = 16,
  IDS_INCLUDE_LOOP = 17,
  IDS_INCLUDE_OUTPUT = 18,
  IDS_NO_MEMORY = 19,
};
