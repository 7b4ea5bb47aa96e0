// The [MAP] section and the C headers it includes: context strings with the
// numbers an application passes to the help viewer.
//   #include <file>  or  #include "file"   reads the header (at most 5 deep)
//   #define NAME NUMBER                     NAME NUMBER
// NUMBER is decimal or hexadecimal (0x...). C comments may stand anywhere and
// run over several lines. A #define without a value (an include guard) and
// other preprocessor lines (#ifndef, #endif, ...) give no number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "help_compiler/diagnostics.h"
#include "help_compiler/file_lookup.h"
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
  // What a line says: an entry, an #include to follow, or an error. A
  // header's lines are parsed once into these and played back wherever it is
  // included, under the name that includes it and at that depth.
  struct Item {
    enum class Kind { Entry, Include, Error };
    Kind kind = Kind::Entry;
    int line = 0;
    std::int32_t number = 0;  // an entry's number, an error's message number
    std::string text;         // the context string, the header's name, the message
  };
  using Items = std::vector<Item>;

  // Whether a comment is open at the end of the lines parsed so far.
  struct CommentState {
    bool open = false;
    int line = 0;
  };

  struct IdentityHash {
    std::size_t operator()(const FileIdentity& id) const {
      return std::hash<unsigned long long>{}(static_cast<unsigned long long>(id.inode) * 31u +
                                             static_cast<unsigned long long>(id.device));
    }
  };

  static void Parse(CommentState& comment, std::string_view text, int line, Items& items);
  static void ParseInclude(std::string_view rest, int line, Items& items);
  static void ParseEntry(std::string_view text, int line, bool from_define, Items& items);
  static void Close(const CommentState& comment, Items& items);

  void PlayBack(const Items& items, const std::string& name, int depth);
  void Include(const Item& include, const std::string& from, int depth);
  // The header's items, read and parsed on its first inclusion; null when it
  // cannot be read (reported).
  const Items* Header(const std::string& name, const FoundFile& file);

  Project& project_;
  Diagnostics& diagnostics_;
  ProjectFileFinder finder_;
  CommentState section_comment_;
  Items line_items_;
  std::unordered_map<FileIdentity, Items, IdentityHash> headers_;
};

// A [MAP] number: decimal, or hexadecimal after 0x; as a signed 32-bit value
// (hexadecimal numbers above 0x7FFFFFFF wrap). False when `text` is none.
bool ParseMapNumber(std::string_view text, std::int32_t& number);
