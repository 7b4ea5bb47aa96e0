// Where the names a project file gives are found on disk.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "help_compiler/project.h"
#include "platform/os/files.h"

// The file that `name` (a topic file, a [MAP] include, a baggage file) stands
// for: an absolute name as it is; a relative one in the ROOT folders when the
// project gives them, else in the project file's folder, and when it is not
// there, in the current folder (our project files name topic files relative to
// the folder the metascript was compiled in). Each part of the name is matched
// without regard to case, and '\\' separates folders. Empty when no regular
// file is found.
std::string FindProjectFile(const Project& project, std::string_view name);

// `name` joined to `folder` ("" is the current folder).
std::string JoinPath(const std::string& folder, std::string_view name);

// A file that a project names, as found: its name on disk and what
// identifies it however it was named.
struct FoundFile {
  std::string path;
  FileIdentity identity;
};

// FindProjectFile with its answers kept: a name asked for again (a header
// that [MAP] includes thousands of times) is looked up on disk once. The
// files must not change while it is used, nor the project's ROOT folders:
// make it once [OPTIONS] is read.
class ProjectFileFinder {
 public:
  explicit ProjectFileFinder(const Project& project) : project_(project) {}

  // Null when no regular file is found.
  const FoundFile* Find(std::string_view name);

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };

  const Project& project_;
  std::unordered_map<std::string, std::optional<FoundFile>, NameHash, std::equal_to<>> found_;
};
