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
    pending_.resize(most_);
    for (TopicSegment& segment : segments_) segment.KeepMarks(marks_);
  }
  size_t slot = started_++ % segments_.size();
  // Its text of before must have been written.
  out_.WaitWritten(written_[slot]);
  Pending& pending = pending_[(first_ + count_++) % most_];
  pending = Pending{};
  pending.slot = slot;
  pending.block = block;
  TopicSegment& segment = segments_[slot];
  bool& made = pending.made;
  pending.ready = workers.Submit([&segment, &made, fd, block] { made = segment.Make(fd, block); });
}

bool SegmentQueue::WaitEarliest() {
  pending_[first_].ready.get();  // what the making threw, such as bad_alloc
  return pending_[first_].made;
}

void SegmentQueue::JoinEarliest(TopicState& topic, const MarkPlace& place) {
  written_[pending_[first_].slot] = earliest().Join(out_, topic, place);
}

void SegmentQueue::Discard() {
  while (!empty()) {
    // Not valid once WaitEarliest has taken what it threw.
    if (pending_[first_].ready.valid()) pending_[first_].ready.wait();
    Done();
  }
}
