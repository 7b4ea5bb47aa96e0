// Writing a file on a thread of its own while the caller fills the next
// buffers: the build's largest output then costs the build its formatting,
// not also the time the system takes to take the bytes. A few buffers can
// wait their turn, so that the caller can go on while the thread is behind.
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

class WriteBehind {
 public:
  // Writes to `fd`, which stays the caller's: it is not closed here. At
  // most `depth` buffers of `buffer_size` bytes wait or are written at once.
  // When no thread can be started, each write is made at once instead.
  WriteBehind(int fd, size_t buffer_size, size_t depth);
  // Waits for the writes queued.
  ~WriteBehind();
  WriteBehind(const WriteBehind&) = delete;
  WriteBehind& operator=(const WriteBehind&) = delete;

  // Queues the first `size` bytes of `full` to be written and gives an
  // empty buffer in its place, waiting while `depth` buffers are queued.
  std::unique_ptr<char[]> Exchange(std::unique_ptr<char[]> full, size_t size);

  // Queues `bytes`, which stay the caller's, to be written, and gives the
  // number to wait for with WaitFor before they are changed or freed.
  size_t Lend(std::string_view bytes);
  // Waits until the bytes lent as `ticket` (and all queued before them)
  // are written, or dropped after a failure.
  void WaitFor(size_t ticket);

  // Waits until every queued buffer has been written. False when a write
  // failed; nothing is written after a failure.
  bool Wait();

  // Whether a write has failed so far, without waiting.
  bool failed();

 private:
  struct Queued {
    std::unique_ptr<char[]> buffer;  // null for bytes lent
    std::string_view bytes;
  };

  void Run();
  void WriteInPlace(std::string_view bytes);

  int fd_;
  size_t buffer_size_;
  size_t depth_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Queued> queue_;
  std::vector<std::unique_ptr<char[]>> free_;
  size_t buffers_ = 0;  // handed out or queued, besides the caller's first
  size_t queued_ = 0;   // entries queued so far
  size_t done_ = 0;     // entries written or dropped so far
  bool failed_ = false;
  bool stopping_ = false;
  bool in_place_ = false;  // no thread could be started: writes are made at once
  std::thread thread_;
};
