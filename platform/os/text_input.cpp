#include "platform/os/text_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/file_layer.h"

TextInput::~TextInput() { Close(); }

// Only a regular file is read: a pipe could block the build and a device
// such as /dev/zero would never end it. O_NONBLOCK keeps the open of a pipe
// from waiting for a writer; it changes nothing for a regular file.
bool TextInput::Open(const std::string& resolved, FileStamp& stamp) {
  Close();
  fd_ = Files().Open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd_ < 0) return false;
  struct stat info;
  if (Files().Fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    Close();
    return false;
  }
  stamp.identity = {info.st_dev, info.st_ino};
  stamp.size = info.st_size;
  stamp.modified_ns = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
  size_ = static_cast<size_t>(info.st_size);
  return true;
}

void TextInput::Close() {
  if (fd_ >= 0) Files().Close(fd_);
  fd_ = -1;
  size_ = block_ = next_ = 0;
  ended_ = failed_ = false;
  chunk_.Clear();
}

// Moves on to the next chunk that holds a line. False when the input has
// ended.
bool TextInput::NextChunk() {
  while (fd_ >= 0 && !ended_) {
    chunk_.ReadLines(fd_, block_);
    block_ = chunk_.next_block();  // past the blocks that a long line runs through
    ended_ = chunk_.ends_input();
    failed_ = chunk_.read_failed();
    next_ = 0;
    if (chunk_.size() > 0) return true;
  }
  return false;
}
