// The segments of a large file being made on worker threads, in reading
// order, each with the sign that it is ready; joined to the topic file in
// that order.
#pragma once

#include <future>
#include <vector>

#include "compiler/topic_segment.h"
#include "compiler/writers.h"
#include "platform/os/work_queue.h"

class SegmentQueue {
 public:
  // At most `most` segments at once, joined to `out`; with `marks`, each
  // notes where it writes its topics and hotspots.
  SegmentQueue(size_t most, OutputFile& out, bool marks = false);
  // Waits for the segments being made, and for the text lent to the file
  // to be written.
  ~SegmentQueue();
  SegmentQueue(const SegmentQueue&) = delete;
  SegmentQueue& operator=(const SegmentQueue&) = delete;

  bool full() const { return count_ == most_; }
  bool empty() const { return count_ == 0; }

  // Makes the segment of block `block` of `fd` on `workers`.
  void Start(int fd, size_t block, WorkQueue& workers);

  // Waits for the earliest segment. False when it was not made: its chunk
  // is too large to be held in memory.
  bool WaitEarliest();
  const TopicSegment& earliest() const { return segments_[pending_[first_].slot]; }
  TopicSegment& earliest() { return segments_[pending_[first_].slot]; }
  size_t earliest_block() const { return pending_[first_].block; }

  // Joins the earliest segment, once it is made, to the file.
  void JoinEarliest(TopicState& topic, const MarkPlace& place = {});

  // Done with the earliest segment.
  void Done() {
    first_ = (first_ + 1) % most_;
    --count_;
  }

  // Forgets the segments not joined, such as those behind an .INCLUDE.
  void Discard();

 private:
  struct Pending {
    size_t slot = 0;
    size_t block = 0;
    bool made = false;
    std::future<void> ready;
  };
  size_t most_;
  bool marks_;
  std::vector<TopicSegment> segments_;
  std::vector<size_t> written_;  // for each segment, what to wait for before it is made again
  OutputFile& out_;
  size_t started_ = 0;
  // The segments under way, earliest first: a ring of most_ places, made
  // with the segments (a deque allocates as it is made, for every pass).
  std::vector<Pending> pending_;
  size_t first_ = 0;
  size_t count_ = 0;
};
