// The rules that derive a build's file names from the name of its source.
// They look only at the last part of a name: '/' and '\\' both separate
// folders, and a '.' in a folder name is no extension.
#pragma once

#include <string>
#include <string_view>

// The index of the last '.' of the last part when it is not the part's
// first character, otherwise 0. Parts of fewer than two characters give 0.
size_t HasExtension(std::string_view Filename);

// Cuts the name at the last '.' within the last four characters of its last
// part (the whole part when shorter) and returns -1; leaves it and returns 0
// when there is none. So an extension of one to three characters goes.
int StripExtension(std::string& input);

// Replaces everything after the first '.' of the last part by `ext`, or
// appends "." and `ext` when the part holds no '.'.
void AddExtension(std::string& str, std::string_view ext);

// StripExtension, then AddExtension.
void ReplaceExtension(std::string& Filename, std::string_view Ext);

// Upper-cases the ASCII letters a to z in place; returns the length.
size_t UpStr(std::string& Str);
