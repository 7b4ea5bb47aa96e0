// The [MAP] section and the C headers it includes: context strings with the
// numbers an application passes to the help viewer.
//   #include <file>  or  #include "file"   reads the header (at most 5 deep)
//   #define NAME NUMBER                     NAME NUMBER
// NUMBER is decimal or hexadecimal (0x...). C comments may stand anywhere and
// run over several lines. A #define without a value (an include guard) and
// other preprocessor lines (#ifndef, #endif, ...) give no number.
#pragma once

#include <string>
#include <string_view>

#include "help_compiler/diagnostics.h"
#include "help_compiler/project.h"

class MapReader {
 public:
  // Entries are appended to project.map; headers are found as the project's
  // other files are (FindProjectFile), so ROOT and folder must be known.
  MapReader(Project& project, Diagnostics& diagnostics);

  // One line of the project file's [MAP] section.
  void ProjectLine(std::string_view text, int line);
  // The section ended: a comment still open is reported.
  void EndOfSection();

 private:
  // A file being read: the project file's [MAP] section or a header.
  struct Source {
    std::string name;  // as messages name it
    int depth = 0;     // 0 for the project file, 1 for a header it includes
    bool in_comment = false;
    int comment_line = 0;
  };

  void Line(Source& source, std::string_view text, int line);
  void Include(const Source& from, std::string_view rest, int line);
  void Entry(const Source& source, std::string_view text, int line, bool from_define);
  void CheckClosed(const Source& source);
  void ReadHeader(const std::string& name, const std::string& path, int depth);

  Project& project_;
  Diagnostics& diagnostics_;
  Source section_;
};

// A [MAP] number: decimal, or hexadecimal after 0x; as a signed 32-bit value
// (hexadecimal numbers above 0x7FFFFFFF wrap). False when `text` is none.
bool ParseMapNumber(std::string_view text, std::int32_t& number);
