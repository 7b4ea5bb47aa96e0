#include "help_compiler/file_lookup.h"


namespace {

bool IsAbsolute(std::string_view name) {
  return !name.empty() && (name[0] == '/' || name[0] == '\\');
}

bool FoundAt(const std::string& candidate, std::string& resolved, FileStamp& stamp) {
  resolved = ResolveName(candidate);
  return StampFile(resolved, stamp);
}

bool Locate(const Project& project, std::string_view name, std::string& path, FileStamp& stamp) {
  if (name.empty()) return false;
  if (IsAbsolute(name)) return FoundAt(std::string(name), path, stamp);
  if (project.roots.empty()) {
    if (FoundAt(JoinPath(project.folder, name), path, stamp)) return true;
  } else {
    for (const std::string& folder : project.roots) {
      if (FoundAt(JoinPath(folder, name), path, stamp)) return true;
    }
  }
  return FoundAt(std::string(name), path, stamp);
}

}  // namespace

std::string JoinPath(const std::string& folder, std::string_view name) {
  if (folder.empty() || IsAbsolute(name)) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

std::string FindProjectFile(const Project& project, std::string_view name) {
  std::string path;
  FileStamp stamp;
  return Locate(project, name, path, stamp) ? path : std::string();
}

const FoundFile* ProjectFileFinder::Find(std::string_view name) {
  auto known = found_.find(name);
  if (known == found_.end()) {
    std::optional<FoundFile> found;
    std::string path;
    FileStamp stamp;
    if (Locate(project_, name, path, stamp)) found = FoundFile{std::move(path), stamp.identity};
    known = found_.emplace(std::string(name), std::move(found)).first;
  }
  return known->second ? &*known->second : nullptr;
}
