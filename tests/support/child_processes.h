// Waiting for child processes that a test runs side by side with its own
// checks.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <vector>

// Takes out of `running` each child that has ended, without waiting for the
// others; each must have exited with status 0.
inline void ReapEnded(std::vector<pid_t>& running) {
  for (auto it = running.begin(); it != running.end();) {
    int status = 0;
    if (::waitpid(*it, &status, WNOHANG) == *it) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      it = running.erase(it);
    } else {
      ++it;
    }
  }
}
