#include "platform/os/write_behind.h"

#include "platform/os/files.h"
#include "platform/os/threads.h"

WriteBehind::WriteBehind(int fd, size_t buffer_size, size_t depth)
    : fd_(fd), buffer_size_(buffer_size), depth_(depth < 1 ? 1 : depth) {
  // The thread never allocates: it hands buffers back into room kept here.
  free_.reserve(depth_ + 1);
  in_place_ = !StartThread(thread_, [this] { Run(); });
}

WriteBehind::~WriteBehind() {
  if (in_place_) return;
  Wait();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

// Without a thread of its own, a write is made at once.
void WriteBehind::WriteInPlace(std::string_view bytes) {
  failed_ = failed_ || !WriteFully(fd_, bytes);
  ++queued_;
  ++done_;
}

std::unique_ptr<char[]> WriteBehind::Exchange(std::unique_ptr<char[]> full, size_t size) {
  if (in_place_) {
    WriteInPlace(std::string_view(full.get(), size));
    return full;
  }
  std::unique_lock lock(mutex_);
  std::string_view bytes(full.get(), size);
  queue_.push_back({std::move(full), bytes});
  ++queued_;
  changed_.notify_all();
  if (free_.empty() && buffers_ < depth_) {
    ++buffers_;
    return std::unique_ptr<char[]>(new char[buffer_size_]);
  }
  changed_.wait(lock, [this] { return !free_.empty(); });
  std::unique_ptr<char[]> empty = std::move(free_.back());
  free_.pop_back();
  return empty;
}

size_t WriteBehind::Lend(std::string_view bytes) {
  if (in_place_) {
    WriteInPlace(bytes);
    return queued_;
  }
  std::lock_guard lock(mutex_);
  queue_.push_back({nullptr, bytes});
  ++queued_;
  changed_.notify_all();
  return queued_;
}

void WriteBehind::WaitFor(size_t ticket) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this, ticket] { return done_ >= ticket; });
}

bool WriteBehind::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return done_ == queued_; });
  return !failed_;
}

bool WriteBehind::failed() {
  std::lock_guard lock(mutex_);
  return failed_;
}

void WriteBehind::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return !queue_.empty() || stopping_; });
    if (queue_.empty()) return;
    Queued next = std::move(queue_.front());
    queue_.pop_front();
    bool failed = failed_;
    lock.unlock();
    bool written = !failed && WriteFully(fd_, next.bytes);
    lock.lock();
    failed_ = !written;
    ++done_;
    if (next.buffer) free_.push_back(std::move(next.buffer));
    changed_.notify_all();
  }
}
