// A few threads that run the jobs handed to them, each job as soon as a
// thread is free.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

class WorkQueue {
 public:
  // Starts `threads` threads, or as many as the system gives. Without any,
  // each job runs on the thread that submits it.
  explicit WorkQueue(size_t threads);
  // Runs the jobs still queued, then ends the threads.
  ~WorkQueue();
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  // Queues `job`. The future is ready when it has run, and gives what it
  // threw. (Submitted from one thread at a time.)
  std::future<void> Submit(std::function<void()> job);

  // A number of threads that suits this machine: one less than it has
  // processors, at least one, at most `most`.
  static size_t SuitableThreads(size_t most);

 private:
  void StartThreads();
  void Run();

  size_t wanted_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::packaged_task<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};
