// The help file's container: the file header, the internal files each behind
// its FILEHEADER, and the directory (a B+ tree of names) that finds them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// An internal file that is written from pieces of strings and runs of
// zeros, never copied together: |TOPIC's blocks, their bodies in the
// layout's stream (raw blocks) or in codes of their own (LZ77), their
// headers apart.
struct PiecedFile {
  enum class From { Body, Heads, Zeros, Part };
  struct Piece {
    From from = From::Body;
    std::size_t at = 0;  // in `body` or `heads`; for a Part, its index in `parts`
    std::size_t size = 0;
  };
  std::string body;
  std::string heads;
  std::vector<std::string> parts;
  std::vector<Piece> pieces;
  std::size_t size = 0;  // of all the pieces
  // Its bytes were written to the help file apart (there is no piece of
  // them here): it stands first, and an image of it has only the pieces
  // after it.
  bool written_apart = false;
};

// Where the first internal file's FILEHEADER stands: after the file header.
constexpr std::size_t kFirstFileAt = 16;
constexpr std::size_t kInternalFileHeaderSize = 9;

// An internal file's FILEHEADER: its ReservedSpace, UsedSpace and flags.
std::string InternalFileHeader(std::size_t size, std::uint8_t flags = 0);

// The pieces of `file`, one after the other. `header`, the file's
// FILEHEADER, comes first when given.
std::vector<std::string_view> FilePieces(const PiecedFile& file, std::string_view header = {});

// A help file as the pieces it is written from, without a copy of its
// internal files (|TOPIC may be most of the file). `files` maps each
// internal file's name to its content, `pieced` those given as pieces. The
// files stand after the header, |TOPIC first (so that it can be written
// before the others are made: kFirstFileAt, then FilePieces), the others in
// name order, the directory last. An image made without files is empty: no
// help file.
class HelpFileImage {
 public:
  HelpFileImage() = default;
  explicit HelpFileImage(std::map<std::string, std::string> files,
                         std::map<std::string, std::shared_ptr<const PiecedFile>> pieced = {});

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  // The pieces in order: valid until the image changes or moves. None
  // when the first file was written apart.
  std::vector<std::string_view> Pieces() const;
  // Those that stand after the first internal file, from where it ends.
  std::vector<std::string_view> PiecesAfterFirstFile() const;
  std::size_t FirstFileEnd() const { return first_file_end_; }
  // The file header: the directory's place and the file's size.
  std::string_view Header() const { return header_; }
  std::string Bytes() const;

 private:
  struct InternalFile {
    std::string name;
    std::string bytes;
    std::shared_ptr<const PiecedFile> pieced;
    std::size_t size() const { return pieced ? pieced->size : bytes.size(); }
  };
  void AddPieces(std::size_t from_file, std::vector<std::string_view>& pieces) const;

  std::vector<InternalFile> files_;  // in the order they stand
  std::string header_;
  std::vector<std::string> file_headers_;  // each file's, then the directory's
  std::string directory_;
  std::size_t first_file_end_ = kFirstFileAt;
  std::size_t size_ = 0;
};

// The bytes of the help file of `files`.
std::string BuildHelpContainer(const std::map<std::string, std::string>& files);
