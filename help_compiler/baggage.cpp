#include "help_compiler/baggage.h"

#include "help_compiler/project_messages.h"
#include "help_compiler/whole_file.h"

std::string BaggageName(std::string_view name) {
  std::size_t cut = name.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? name : name.substr(cut + 1));
}

std::map<std::string, std::string> BaggageFiles(const Project& project, Diagnostics& diagnostics) {
  std::map<std::string, std::string> files;
  for (const ProjectName& file : project.baggage) {
    if (file.path.empty()) continue;
    std::string bytes;
    if (!ReadWholeFile(file.path, bytes)) {
      diagnostics.Error(project_message::kFileNotFound, {project.name, file.line, 0},
                        "file '" + file.name + "' cannot be read");
      continue;
    }
    files[BaggageName(file.name)] = std::move(bytes);
  }
  return files;
}
