#include "platform/os/text_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/os/file_layer.h"
#include "platform/os/files.h"

namespace {

// A buffer of kBufferSize bytes that a closed file gave back, for the next
// file of the thread: a build opens a file in each of its eleven passes.
thread_local std::unique_ptr<char[]> t_spare;

}  // namespace

std::unique_ptr<char[]> TextOutput::TakeSpare() {
  if (t_spare) return std::move(t_spare);
  return std::unique_ptr<char[]>(new char[kBufferSize]);
}

TextOutput::~TextOutput() {
  if (is_open()) Close();
  if (buffer_ && capacity_ == kBufferSize && !t_spare) t_spare = std::move(buffer_);
}

bool TextOutput::Create(std::string_view name) { return Open(ResolveName(name), O_TRUNC); }

bool TextOutput::Append(std::string_view name) { return Open(ResolveName(name), O_APPEND); }

bool TextOutput::CreateAt(const std::string& path) { return Open(path, O_TRUNC); }

bool TextOutput::AppendAt(const std::string& path) { return Open(path, O_APPEND); }

bool TextOutput::Open(const std::string& resolved, int flags) {
  if (is_open()) Close();
  failed_ = false;
  used_ = 0;
  newlines_ = 0;
  if (resolved.empty()) return false;
  fd_ = Files().Open(resolved.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
  if (fd_ < 0) return false;
  if (!buffer_ || capacity_ != kBufferSize) {
    buffer_ = TakeSpare();
    capacity_ = kBufferSize;
  }
  writable_ = true;
  return true;
}

void TextOutput::CreateInMemory(size_t expected) {
  if (is_open()) Close();
  in_memory_ = true;
  failed_ = false;
  used_ = 0;
  newlines_ = 0;
  if (!buffer_) {
    capacity_ = std::max<size_t>(expected, 64);
    buffer_.reset(new char[capacity_]);
  }
  writable_ = true;
}

void TextOutput::Fail() {
  failed_ = true;
  writable_ = false;
}

bool TextOutput::WriteLong(std::string_view text) {
  if (!writable_) return false;
  size_t from = 0;
  while (from < text.size()) {
    const void* nl = std::memchr(text.data() + from, '\n', text.size() - from);
    size_t end = nl ? static_cast<size_t>(static_cast<const char*>(nl) - text.data()) : text.size();
    size_t length = end - from;
    size_t needed = length + (nl ? 2 : 0);
    if (nl) ++newlines_;
    if (used_ + needed <= capacity_) {
      // The line and its CR LF fit: copied at once, as the Puts below would.
      char* out = buffer_.get() + used_;
      std::memcpy(out, text.data() + from, length);
      if (nl) {
        out[length] = '\r';
        out[length + 1] = '\n';
      }
      used_ += needed;
    } else {
      if (!Put(text.substr(from, length))) return false;
      if (nl && !Put("\r\n")) return false;
    }
    from = end + (nl ? 1 : 0);
  }
  return true;
}

// WriteLine for a piece that does not fit in the buffer as it is.
bool TextOutput::WriteLineLong(std::string_view line) {
  if (!writable_) return false;
  if (line.empty() || line.back() != '\n') return Put(line);
  ++newlines_;
  return Put(line.substr(0, line.size() - 1)) && Put("\r\n");
}

bool TextOutput::WriteRaw(std::string_view bytes) {
  if (!writable_) return false;
  if (in_memory_ || !write_behind_) return Put(bytes);
  // Through the buffer, a buffer at a time, so that every write of the
  // file is made behind.
  while (!bytes.empty()) {
    size_t part = std::min(bytes.size(), capacity_ - used_);
    std::memcpy(buffer_.get() + used_, bytes.data(), part);
    used_ += part;
    bytes.remove_prefix(part);
    if (used_ == capacity_ && !Flush()) return false;
  }
  return true;
}

size_t TextOutput::WriteLent(std::string_view bytes) {
  if (bytes.empty()) return 0;
  if (in_memory_ || !write_behind_ || !writable_) {
    WriteRaw(bytes);
    return 0;
  }
  // What is buffered goes first.
  if (used_ > 0 && !Flush()) return 0;
  if (!behind_) behind_ = std::make_unique<WriteBehind>(fd_, kBufferSize, kBuffersBehind);
  if (behind_->failed()) {
    Fail();
    return 0;
  }
  return behind_->Lend(bytes);
}

void TextOutput::WaitLent(size_t ticket) {
  if (behind_ && ticket > 0) behind_->WaitFor(ticket);
}

// Buffers `bytes`. In memory the buffer grows to hold them; for a file, a
// run larger than the buffer goes straight to the file, so a very long line
// costs no memory of its own.
bool TextOutput::Put(std::string_view bytes) {
  if (bytes.empty()) return true;
  if (in_memory_) {
    if (used_ + bytes.size() > capacity_) {
      size_t larger_capacity = std::max(2 * capacity_, used_ + bytes.size());
      std::unique_ptr<char[]> larger(new char[larger_capacity]);
      std::memcpy(larger.get(), buffer_.get(), used_);
      buffer_ = std::move(larger);
      capacity_ = larger_capacity;
    }
    std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    return true;
  }
  if (used_ + bytes.size() > capacity_ && !Flush()) return false;
  if (bytes.size() >= capacity_) return WriteAll(bytes);
  std::memcpy(buffer_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  return true;
}

bool TextOutput::WriteAll(std::string_view bytes) {
  // The bytes go behind what is being written.
  if (!Settle() || !WriteFully(fd_, bytes)) {
    Fail();
    return false;
  }
  return true;
}

bool TextOutput::Flush() {
  std::string_view bytes(buffer_.get(), used_);
  used_ = 0;
  if (!write_behind_) return WriteAll(bytes);
  if (!behind_) behind_ = std::make_unique<WriteBehind>(fd_, kBufferSize, kBuffersBehind);
  if (behind_->failed()) {
    Fail();
    return false;
  }
  buffer_ = behind_->Exchange(std::move(buffer_), bytes.size());
  return true;
}

bool TextOutput::Settle() {
  if (behind_ && !behind_->Wait()) Fail();
  return !failed_;
}

bool TextOutput::Close() {
  writable_ = false;
  if (in_memory_) {
    in_memory_ = false;
    used_ = 0;
    return !failed_;
  }
  if (fd_ < 0) return !failed_;
  if (!failed_) {
    // What never filled a buffer is written here: no thread for it.
    if (behind_) {
      Flush();
    } else {
      WriteAll(std::string_view(buffer_.get(), used_));
    }
  }
  used_ = 0;
  Settle();
  behind_.reset();
  if (Files().Close(fd_) != 0) failed_ = true;
  fd_ = -1;
  return !failed_;
}
