#include "help_compiler/help_container.h"

#include <vector>

#include "help_compiler/btree_builder.h"
#include "help_compiler/byte_writer.h"

namespace {

constexpr std::uint32_t kHelpMagic = 0x00035F3F;

void AppendInternalFile(std::string& out, const std::string& content, std::uint8_t flags) {
  AppendU32(out, static_cast<std::uint32_t>(content.size() + 9));  // ReservedSpace
  AppendU32(out, static_cast<std::uint32_t>(content.size()));      // UsedSpace
  AppendU8(out, flags);
  out += content;
}

}  // namespace

std::string BuildHelpContainer(const std::map<std::string, std::string>& files) {
  // The file is made once, at its size: |TOPIC may be most of it.
  std::size_t size = 16;
  for (const auto& [name, content] : files) size += 9 + content.size();
  std::string out;
  out.reserve(size + 9 + 2048 * (1 + files.size() / 64));
  out.assign(16, '\0');
  // std::map orders names as strcmp does, the order the directory's
  // lookup compares them by.
  std::vector<BtreeEntry> directory;
  for (const auto& [name, content] : files) {
    BtreeEntry entry;
    AppendStringZ(entry.key, name);
    AppendU32(entry.data, static_cast<std::uint32_t>(out.size()));
    directory.push_back(std::move(entry));
    AppendInternalFile(out, content, 0);
  }
  std::uint32_t directory_start = static_cast<std::uint32_t>(out.size());
  Btree tree = BuildBtree({0x0402, 0x0400, "z4"}, directory);
  AppendInternalFile(out, tree.bytes, 4);

  std::string header;
  AppendU32(header, kHelpMagic);
  AppendU32(header, directory_start);
  AppendU32(header, 0xFFFFFFFF);  // no free list
  AppendU32(header, static_cast<std::uint32_t>(out.size()));
  out.replace(0, 16, header);
  return out;
}
