#include "resources/string_table.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<unsigned, std::string_view>, 15> kStrings{{
    {1, "Quillmark v3.1"},
    {2, "You must first configure\nQuillmark v3.1 Deskrow\nbefore attempting to compile\n"
        "your Quillmark source file.\nYour source file and all\nrelated files must be in\n"
        "the same directory as\nQuillmark v3.1."},
    {8, "Quillmark v3.1 error...\nUnable to write to HPJ file."},
    {9, "Quillmark v3.1 error...\nUnable to write to output file."},
    {10, "Quillmark v3.1 error...\nUnable to open script file."},
    {11, "Quillmark v3.1 error...\nUnable to create output file."},
    {12, "Quillmark v3.1 error...\nUnable to create Header file."},
    {13, "Quillmark v3.1 error...\nUnable to create HPJ file."},
    {14, "Quillmark v3.1 error...\nInput and output files have the same name."},
    {15, "Quillmark v3.1 error...\nUnable to write to Header file."},
    {16, "Success!\nTopic file, HPJ file, and Header file\nsuccessfully created!"},
    {17, "Quillmark v3.1 error...\nScript files include each other in a loop."},
    {18, "Quillmark v3.1 error...\nA script file includes an output of the build."},
    {19, "Quillmark v3.1 error...\nNot enough memory."},
    {0, ""},
}};

}  // namespace

std::string_view StringTableEntry(unsigned id) {
  for (const auto& [entry_id, text] : kStrings) {
    if (entry_id == id && id != 0) return text;
  }
  return {};
}
