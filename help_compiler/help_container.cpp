#include "help_compiler/help_container.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "help_compiler/btree_builder.h"
#include "help_compiler/byte_writer.h"

namespace {

constexpr std::uint32_t kHelpMagic = 0x00035F3F;
constexpr char kTopicFile[] = "|TOPIC";

}  // namespace

std::string InternalFileHeader(std::size_t size, std::uint8_t flags) {
  std::string header;
  AppendU32(header, static_cast<std::uint32_t>(size + 9));
  AppendU32(header, static_cast<std::uint32_t>(size));
  AppendU8(header, flags);
  return header;
}

std::vector<std::string_view> FilePieces(const PiecedFile& file, std::string_view header) {
  std::vector<std::string_view> pieces;
  if (!header.empty()) pieces.push_back(header);
  // Runs of zeros come from here.
  static const std::string kZeros(1 << 16, '\0');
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
  return pieces;
}

HelpFileImage::HelpFileImage(std::map<std::string, std::string> files,
                             std::map<std::string, std::shared_ptr<const PiecedFile>> pieced) {
  std::map<std::string, InternalFile> by_name;
  for (auto& [name, content] : files) by_name[name].bytes = std::move(content);
  for (auto& [name, content] : pieced) by_name[name].pieced = std::move(content);
  auto topic = by_name.find(kTopicFile);
  if (topic != by_name.end()) {
    files_.push_back(std::move(topic->second));
    files_.back().name = kTopicFile;
    by_name.erase(topic);
  }
  for (auto& [name, content] : by_name) {
    files_.push_back(std::move(content));
    files_.back().name = name;
  }
  std::size_t at = kFirstFileAt;
  std::map<std::string, std::size_t> offsets;
  for (const InternalFile& file : files_) {
    offsets[file.name] = at;
    file_headers_.push_back(InternalFileHeader(file.size()));
    at += kInternalFileHeaderSize + file.size();
    if (&file == &files_.front()) first_file_end_ = at;
  }
  // std::map orders names as strcmp does, the order the directory's
  // lookup compares them by.
  BtreeEntries directory;
  for (const auto& [name, offset] : offsets) {
    AppendStringZ(directory.bytes(), name);
    directory.EndKey();
    AppendU32(directory.bytes(), static_cast<std::uint32_t>(offset));
    directory.EndEntry();
  }
  std::uint32_t directory_start = static_cast<std::uint32_t>(at);
  directory_ = BuildBtree({0x0402, 0x0400, "z4"}, directory).bytes;
  file_headers_.push_back(InternalFileHeader(directory_.size(), 4));
  size_ = at + kInternalFileHeaderSize + directory_.size();

  AppendU32(header_, kHelpMagic);
  AppendU32(header_, directory_start);
  AppendU32(header_, 0xFFFFFFFF);  // no free list
  AppendU32(header_, static_cast<std::uint32_t>(size_));
}

void HelpFileImage::AddPieces(std::size_t from_file, std::vector<std::string_view>& pieces) const {
  for (std::size_t f = from_file; f < files_.size(); ++f) {
    const InternalFile& file = files_[f];
    if (file.pieced) {
      std::vector<std::string_view> more = FilePieces(*file.pieced, file_headers_[f]);
      pieces.insert(pieces.end(), more.begin(), more.end());
    } else {
      pieces.push_back(file_headers_[f]);
      pieces.push_back(file.bytes);
    }
  }
  pieces.push_back(file_headers_.back());
  pieces.push_back(directory_);
}

std::vector<std::string_view> HelpFileImage::Pieces() const {
  std::vector<std::string_view> pieces;
  if (empty() || (!files_.empty() && files_.front().pieced && files_.front().pieced->written_apart)) return pieces;
  pieces.push_back(header_);
  AddPieces(0, pieces);
  return pieces;
}

std::vector<std::string_view> HelpFileImage::PiecesAfterFirstFile() const {
  std::vector<std::string_view> pieces;
  if (!empty()) AddPieces(files_.empty() ? 0 : 1, pieces);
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
