#include "help_compiler/help_container.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "help_compiler/btree_builder.h"
#include "help_compiler/byte_writer.h"

namespace {

constexpr std::uint32_t kHelpMagic = 0x00035F3F;

// An internal file's FILEHEADER: ReservedSpace, UsedSpace, flags.
std::string FileHeader(std::size_t size, std::uint8_t flags) {
  std::string header;
  AppendU32(header, static_cast<std::uint32_t>(size + 9));
  AppendU32(header, static_cast<std::uint32_t>(size));
  AppendU8(header, flags);
  return header;
}

}  // namespace

HelpFileImage::HelpFileImage(std::map<std::string, std::string> files, std::map<std::string, PiecedFile> pieced) {
  for (auto& [name, content] : files) files_[name].bytes = std::move(content);
  for (auto& [name, content] : pieced) files_[name].pieced = std::move(content);
  std::size_t at = 16;
  // std::map orders names as strcmp does, the order the directory's
  // lookup compares them by.
  BtreeEntries directory;
  for (const auto& [name, content] : files_) {
    AppendStringZ(directory.bytes(), name);
    directory.EndKey();
    AppendU32(directory.bytes(), static_cast<std::uint32_t>(at));
    directory.EndEntry();
    file_headers_.push_back(FileHeader(content.size(), 0));
    at += 9 + content.size();
  }
  std::uint32_t directory_start = static_cast<std::uint32_t>(at);
  directory_ = BuildBtree({0x0402, 0x0400, "z4"}, directory).bytes;
  file_headers_.push_back(FileHeader(directory_.size(), 4));
  size_ = at + 9 + directory_.size();

  AppendU32(header_, kHelpMagic);
  AppendU32(header_, directory_start);
  AppendU32(header_, 0xFFFFFFFF);  // no free list
  AppendU32(header_, static_cast<std::uint32_t>(size_));
}

std::vector<std::string_view> HelpFileImage::Pieces() const {
  std::vector<std::string_view> pieces;
  if (empty()) return pieces;
  pieces.push_back(header_);
  std::size_t f = 0;
  // Runs of zeros come from here.
  static const std::string kZeros(1 << 16, '\0');
  for (const auto& [name, content] : files_) {
    pieces.push_back(file_headers_[f++]);
    if (!content.pieced) {
      pieces.push_back(content.bytes);
      continue;
    }
    const PiecedFile& file = *content.pieced;
    for (const PiecedFile::Piece& piece : file.pieces) {
      switch (piece.from) {
        case PiecedFile::From::Body: pieces.push_back(std::string_view(file.body).substr(piece.at, piece.size)); break;
        case PiecedFile::From::Heads: pieces.push_back(std::string_view(file.heads).substr(piece.at, piece.size)); break;
        case PiecedFile::From::Part: pieces.push_back(std::string_view(file.parts[piece.at]).substr(0, piece.size)); break;
        case PiecedFile::From::Zeros:
          for (std::size_t left = piece.size; left > 0;) {
            std::size_t n = std::min(left, kZeros.size());
            pieces.push_back(std::string_view(kZeros).substr(0, n));
            left -= n;
          }
          break;
      }
    }
  }
  pieces.push_back(file_headers_.back());
  pieces.push_back(directory_);
  return pieces;
}

std::string HelpFileImage::Bytes() const {
  std::string out;
  out.reserve(size_);
  for (std::string_view piece : Pieces()) out += piece;
  return out;
}

std::string BuildHelpContainer(const std::map<std::string, std::string>& files) {
  return HelpFileImage(files).Bytes();
}
