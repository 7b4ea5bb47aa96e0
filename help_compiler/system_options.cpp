#include "help_compiler/system_options.h"

#include "help_compiler/byte_writer.h"
#include "help_compiler/project_messages.h"
#include "help_compiler/whole_file.h"

namespace {

constexpr std::uint32_t kIconRecord = 5;
constexpr std::uint32_t kCitationRecord = 8;
constexpr std::size_t kMaxRecordData = 0xFFFF;

void AppendRecord(std::string& out, std::uint32_t type, const std::string& data) {
  AppendU16(out, type);
  AppendU16(out, static_cast<std::uint32_t>(data.size()));
  out += data;
}

// An .ICO file: reserved 0, type 1, then its images.
bool LooksLikeIcon(const std::string& bytes) {
  return bytes.size() >= 6 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 1 && bytes[3] == 0;
}

}  // namespace

std::string OptionSystemRecords(const Project& project, Diagnostics& diagnostics) {
  namespace pm = project_message;
  std::string out;
  if (project.icon) {
    std::string bytes;
    auto refuse = [&](const std::string& why) {
      diagnostics.Error(pm::kOptionSyntax, {project.name, project.icon->line, 0},
                        "ICON '" + project.icon->name + "' " + why);
    };
    if (!ReadWholeFile(project.icon->path, bytes)) refuse("cannot be read");
    else if (!LooksLikeIcon(bytes)) refuse("is not an icon file");
    else if (bytes.size() > kMaxRecordData) refuse("is larger than 65535 bytes");
    else AppendRecord(out, kIconRecord, bytes);
  }
  if (!project.citation.empty()) {
    std::string text = project.citation;
    text.push_back('\0');
    AppendRecord(out, kCitationRecord, text);
  }
  return out;
}
