#include "compiler/segment_queue.h"

SegmentQueue::SegmentQueue(size_t most, OutputFile& out, bool marks)
    : most_(most < 1 ? 1 : most), marks_(marks), out_(out) {}

SegmentQueue::~SegmentQueue() {
  Discard();
  for (size_t ticket : written_) out_.WaitWritten(ticket);
}

void SegmentQueue::Start(int fd, size_t block, WorkQueue& workers) {
  // Made at the first segment: the pass of a small file uses none.
  if (segments_.empty()) {
    segments_ = std::vector<TopicSegment>(most_);
    written_.assign(most_, 0);
    for (TopicSegment& segment : segments_) segment.KeepMarks(marks_);
  }
  size_t slot = started_++ % segments_.size();
  // Its text of before must have been written.
  out_.WaitWritten(written_[slot]);
  Pending& pending = pending_.emplace_back();
  pending.slot = slot;
  pending.block = block;
  TopicSegment& segment = segments_[slot];
  bool& made = pending.made;
  pending.ready = workers.Submit([&segment, &made, fd, block] { made = segment.Make(fd, block); });
}

bool SegmentQueue::WaitEarliest() {
  pending_.front().ready.get();  // what the making threw, such as bad_alloc
  return pending_.front().made;
}

void SegmentQueue::JoinEarliest(TopicState& topic, const MarkPlace& place) {
  written_[pending_.front().slot] = earliest().Join(out_, topic, place);
}

void SegmentQueue::Discard() {
  while (!pending_.empty()) {
    // Not valid once WaitEarliest has taken what it threw.
    if (pending_.front().ready.valid()) pending_.front().ready.wait();
    Done();
  }
}
