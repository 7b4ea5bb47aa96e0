// The help file's container: the file header, the internal files each behind
// its FILEHEADER, and the directory (a B+ tree of names) that finds them.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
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
};

// A help file as the pieces it is written from, without a copy of its
// internal files (|TOPIC may be most of the file). `files` maps each
// internal file's name to its content, `pieced` those given as pieces. The
// files stand in name order after the header, the directory last. An image
// made without files is empty: no help file.
class HelpFileImage {
 public:
  HelpFileImage() = default;
  explicit HelpFileImage(std::map<std::string, std::string> files,
                         std::map<std::string, PiecedFile> pieced = {});

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  // The pieces in order: valid until the image changes or moves.
  std::vector<std::string_view> Pieces() const;
  std::string Bytes() const;

 private:
  struct InternalFile {
    std::string bytes;
    std::optional<PiecedFile> pieced;
    std::size_t size() const { return pieced ? pieced->size : bytes.size(); }
  };
  std::map<std::string, InternalFile> files_;
  std::string header_;
  std::vector<std::string> file_headers_;  // each file's, then the directory's
  std::string directory_;
  std::size_t size_ = 0;
};

// The bytes of the help file of `files`.
std::string BuildHelpContainer(const std::map<std::string, std::string>& files);
