#include "platform/os/work_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/os/threads.h"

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

namespace {

// A system that gives no thread, then two, then none again.
std::atomic<int> g_threads_to_give{0};

bool FewThreads(std::thread& thread, std::function<void()>& body) {
  if (g_threads_to_give.fetch_sub(1) <= 0) return false;
  thread = std::thread(std::move(body));
  return true;
}

TEST(WorkQueueTest, WithoutThreadsEachJobRunsOnTheCallersThread) {
  UseThreadStarter(FewThreads);
  {
    WorkQueue queue(4);
    std::thread::id ran_on;
    queue.Submit([&ran_on] { ran_on = std::this_thread::get_id(); }).get();
    EXPECT_EQ(ran_on, std::this_thread::get_id());
    // Threads to be had later are taken.
    g_threads_to_give = 2;
    queue.Submit([&ran_on] { ran_on = std::this_thread::get_id(); }).get();
    EXPECT_NE(ran_on, std::this_thread::get_id());
  }
  UseThreadStarter(nullptr);
}

}  // namespace
