#include "platform/os/work_queue.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>

#include "platform/os/threads.h"

WorkQueue::WorkQueue(size_t threads) : wanted_(std::max<size_t>(threads, 1)) { StartThreads(); }

// Starts the threads still missing, as many as the system gives.
void WorkQueue::StartThreads() {
  while (threads_.size() < wanted_) {
    std::thread thread;
    if (!StartThread(thread, [this] { Run(); })) return;
    threads_.push_back(std::move(thread));
  }
}

WorkQueue::~WorkQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

std::future<void> WorkQueue::Submit(std::function<void()> job) {
  std::packaged_task<void()> task(std::move(job));
  std::future<void> done = task.get_future();
  if (threads_.empty()) StartThreads();
  if (threads_.empty()) {
    // No thread to be had: the job runs here, at once.
    task();
    return done;
  }
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(task));
  }
  queued_.notify_one();
  return done;
}

size_t WorkQueue::SuitableThreads(size_t most) {
  // The processors this process may run on, which may be fewer than the
  // machine has.
  size_t processors = std::thread::hardware_concurrency();
#if defined(__linux__)
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) processors = static_cast<size_t>(CPU_COUNT(&allowed));
#endif
  return std::clamp<size_t>(processors, 1, most);
}

void WorkQueue::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;
    std::packaged_task<void()> task = std::move(jobs_.front());
    jobs_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
}
