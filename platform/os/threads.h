// Starting a thread, where the system may have none to give.
#pragma once

#include <functional>
#include <thread>

// Starts `body` on `thread`. False when no thread could be started (the
// system's limit, or no memory for its stack): the caller then does the
// work on its own thread.
bool StartThread(std::thread& thread, std::function<void()> body);

// Tests put a starter that fails in place of the system's (null restores
// it).
using ThreadStarter = bool (*)(std::thread& thread, std::function<void()>& body);
void UseThreadStarter(ThreadStarter starter);
