// A project file as the help compiler reads it: the options, the topic files,
// the [MAP] numbers and the other sections, with the lines they came from so
// that later stages can name them in messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "help_compiler/build_expression.h"

enum class Compression { None, Medium, High };

// A name of the project file with the line that gave it.
struct ProjectName {
  std::string name;  // as written in the project file
  std::string path;  // as found on disk (empty when it was not found)
  int line = 0;
};

struct MapEntry {
  std::string context;  // context string
  std::int32_t number = 0;
  std::string file;     // project file or the header it came from
  int line = 0;
};

struct AliasEntry {
  std::string context;  // the alias
  std::string target;   // the context string it stands for
  int line = 0;
};

// One [WINDOWS] line, read and checked; the WINDOW record is written from it.
struct WindowDefinition {
  std::string name;     // "main" or a secondary window's name (at most 8)
  std::string caption;
  std::optional<int> x, y, width, height;  // 0..1023
  std::optional<int> maximize;
  std::optional<std::uint32_t> rgb, rgb_nonscroll;  // COLORREF 0x00BBGGRR
  int line = 0;
};

// MAPFONTSIZE=from[-to]:size, in points.
struct FontSizeMap {
  int from = 0, to = 0, size = 0;
  int line = 0;
};

// MULTIKEY=letter: footnotes of that letter make a keyword table of their own.
struct MultiKey {
  char letter = 0;
  int line = 0;
};

struct Project {
  std::string path;    // the project file as found on disk
  std::string name;    // as named in messages: the file name, e.g. GUIDE.HPJ
  std::string folder;  // its folder
  std::string help_file;  // what to write: the base name in upper case + .HLP

  // [OPTIONS]
  std::string title;
  std::string copyright;
  std::optional<ProjectName> contents;  // CONTENTS= context string
  std::optional<ProjectName> errorlog;
  std::vector<std::string> roots;       // ROOT= folders, resolved
  std::vector<std::string> bitmap_roots;  // BMROOT= folders, resolved
  Compression compression = Compression::None;
  bool old_key_phrase = false;          // OLDKEYPHRASE=YES: reuse the phrase file (.PH)
  int warning_level = 3;
  std::string build_expression;         // BUILD=
  std::optional<BuildExpression> build;  // BUILD= parsed, when it is valid
  bool report = false;                  // REPORT=ON
  std::optional<ProjectName> icon;      // ICON= the .ICO file
  std::string citation;                 // CITATION=
  std::string force_font;               // FORCEFONT= the face for all text
  std::vector<FontSizeMap> font_size_maps;  // MAPFONTSIZE=, in order
  std::vector<MultiKey> multikeys;      // MULTIKEY=, in order
  // The order in which TITLE, COPYRIGHT and CONTENTS stand in [OPTIONS]
  // (|SYSTEM records follow it): the option names in upper case.
  std::vector<std::string> system_order;

  std::vector<ProjectName> topic_files;  // [FILES], in order
  std::vector<MapEntry> map;             // [MAP], in order, headers expanded
  std::vector<std::string> map_headers;  // the headers [MAP] read, as found on disk
  std::vector<std::string> config_macros;  // [CONFIG], one macro a line
  std::vector<AliasEntry> aliases;       // [ALIAS]
  std::vector<ProjectName> build_tags;   // [BUILDTAGS]
  std::vector<ProjectName> bitmaps;      // [BITMAPS]
  std::vector<WindowDefinition> windows; // [WINDOWS]
  std::vector<ProjectName> baggage;      // [BAGGAGE]

  // SOURCE_DATE_EPOCH when set, else the time of the run.
  std::int64_t generation_date = 0;
};
