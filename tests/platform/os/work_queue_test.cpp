#include "platform/os/work_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(WorkQueueTest, EveryJobRunsOnceAndWhatItThrowsReachesItsFuture) {
  std::vector<std::atomic<int>> runs(1000);
  std::vector<std::future<void>> done;
  {
    WorkQueue queue(4);
    for (size_t i = 0; i < runs.size(); ++i) done.push_back(queue.Submit([&runs, i] { ++runs[i]; }));
    std::future<void> failing = queue.Submit([] { throw std::runtime_error("no"); });
    EXPECT_THROW(failing.get(), std::runtime_error);
  }  // the queue ends after its jobs
  for (size_t i = 0; i < runs.size(); ++i) {
    EXPECT_EQ(runs[i], 1) << i;
    EXPECT_NO_THROW(done[i].get());
  }
}

TEST(WorkQueueTest, SuitableThreadsStayWithinTheirLimits) {
  EXPECT_GE(WorkQueue::SuitableThreads(8), 1u);
  EXPECT_LE(WorkQueue::SuitableThreads(8), 8u);
  EXPECT_EQ(WorkQueue::SuitableThreads(1), 1u);
}

}  // namespace
