#include "platform/os/threads.h"

#include <atomic>
#include <system_error>

namespace {

std::atomic<ThreadStarter> g_starter{nullptr};

}  // namespace

bool StartThread(std::thread& thread, std::function<void()> body) {
  if (ThreadStarter starter = g_starter.load()) return starter(thread, body);
  try {
    thread = std::thread(std::move(body));
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void UseThreadStarter(ThreadStarter starter) { g_starter.store(starter); }
