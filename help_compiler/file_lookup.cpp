#include "help_compiler/file_lookup.h"

#include <vector>

#include "platform/os/files.h"

namespace {

bool IsAbsolute(std::string_view name) {
  return !name.empty() && (name[0] == '/' || name[0] == '\\');
}

std::string FoundFile(const std::string& candidate) {
  std::string resolved = ResolveName(candidate);
  FileStamp stamp;
  return StampFile(resolved, stamp) ? resolved : std::string();
}

}  // namespace

std::string JoinPath(const std::string& folder, std::string_view name) {
  if (folder.empty() || IsAbsolute(name)) return std::string(name);
  if (folder.back() == '/') return folder + std::string(name);
  return folder + "/" + std::string(name);
}

std::string FindProjectFile(const Project& project, std::string_view name) {
  if (name.empty()) return {};
  if (IsAbsolute(name)) return FoundFile(std::string(name));
  std::vector<std::string> folders = project.roots;
  if (folders.empty()) folders.push_back(project.folder);
  for (const std::string& folder : folders) {
    std::string found = FoundFile(JoinPath(folder, name));
    if (!found.empty()) return found;
  }
  return FoundFile(std::string(name));
}
