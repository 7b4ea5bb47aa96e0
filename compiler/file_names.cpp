#include "compiler/file_names.h"

namespace {

// Where the last part of the name begins.
size_t LastPartStart(std::string_view name) {
  size_t separator = name.find_last_of("/\\");
  return separator == std::string_view::npos ? 0 : separator + 1;
}

}  // namespace

size_t HasExtension(std::string_view Filename) {
  size_t part = LastPartStart(Filename);
  std::string_view last = Filename.substr(part);
  if (last.size() < 2) return 0;
  size_t dot = last.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return 0;
  return part + dot;
}

int StripExtension(std::string& input) {
  size_t part = LastPartStart(input);
  size_t length = input.size() - part;
  size_t window = length < 4 ? part : input.size() - 4;
  size_t dot = input.rfind('.');
  if (dot == std::string::npos || dot < window) return 0;
  input.resize(dot);
  return -1;
}

void AddExtension(std::string& str, std::string_view ext) {
  size_t dot = str.find('.', LastPartStart(str));
  if (dot == std::string::npos) {
    str += '.';
  } else {
    str.resize(dot + 1);
  }
  str += ext;
}

void ReplaceExtension(std::string& Filename, std::string_view Ext) {
  StripExtension(Filename);
  AddExtension(Filename, Ext);
}

size_t UpStr(std::string& Str) {
  for (char& c : Str) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return Str.size();
}
