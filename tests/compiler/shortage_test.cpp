// Builds when the system runs short of threads or memory: with no thread to
// be had a build is made on the pass's own thread, byte for byte the same;
// an allocation that fails anywhere fails the build with one message and
// leaves the last good outputs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "compiler/build_driver.h"
#include "platform/os/threads.h"
#include "tests/support/test_folder.h"

namespace {

// Allocations to go before the one that fails; negative: none fails.
std::atomic<long> g_allocations_to_failure{-1};
std::atomic<bool> g_failed{false};

void* Allocate(std::size_t size) {
  if (g_allocations_to_failure.load(std::memory_order_relaxed) >= 0 &&
      g_allocations_to_failure.fetch_sub(1) == 0) {
    g_allocations_to_failure = -1;  // one failure, as a short shortage gives
    g_failed = true;
    throw std::bad_alloc();
  }
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

// The allocator of this test program: malloc, but one allocation can be
// told to fail.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
// The forms that give null instead of throwing (std::stable_sort's buffer),
// so that every block is taken by malloc and given back by free.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace {

bool NoThread(std::thread&, std::function<void()>&) { return false; }

class ShortageTest : public FolderTest {
 protected:
  void TearDown() override {
    g_allocations_to_failure = -1;
    UseThreadStarter(nullptr);
  }

  std::vector<std::string> Outputs() {
    return {ReadFile("GUIDE.RTF"), ReadFile("GUIDE.HHH"), ReadFile("GUIDE.HPJ")};
  }
};

// About 600 KB over two files, with a line of 3 MB: large enough to be made
// in chunks on worker threads, and for the long line to be read by helpers.
void WriteLargeGuide() {
  std::string script;
  for (int i = 0; script.size() < 600 * 1024; ++i) {
    script += ".TOPIC t" + std::to_string(i) + "\nText of topic " + std::to_string(i) +
              ".\n.BOLD a;b\n.HPJALIAS a" + std::to_string(i) + "=t" + std::to_string(i) + "\n";
  }
  script += std::string(3 << 20, 'x') + "\n.INCLUDE part.src\n";
  WriteFile("guide.src", script);
  WriteFile("part.src", ".TOPIC last\nThe end.\n");
}

// (Without threads first: the worker threads, once started, are kept for
// the builds of the process.)
TEST_F(ShortageTest, WithoutThreadsTheBuildIsMadeOnOneThread) {
  WriteLargeGuide();
  UseThreadStarter(NoThread);
  EXPECT_EQ(MakeHelp("guide"), 1);
  EXPECT_TRUE(platform.messages.empty());
  const std::vector<std::string> alone = Outputs();
  UseThreadStarter(nullptr);
  std::remove("GUIDE.RTF");
  ASSERT_EQ(MakeHelp("guide"), 1);
  EXPECT_EQ(Outputs(), alone);
}

TEST_F(ShortageTest, AFailedAllocationAnywhereFailsTheBuildWithOneMessage) {
  WriteFile("guide.src", ".TOPIC a\n.TITLE A\nText.\n.LINK b \"B\"\n.HPJOPT x\n.INCLUDE part.src\n");
  WriteFile("part.src", ".TOPIC b\nMore.\n.HPJMAP b.h\n.HPJBAGGAGE c\n");
  ASSERT_EQ(MakeHelp("guide"), 1);
  const std::vector<std::string> good = Outputs();
  for (long before = 0;; ++before) {
    platform.messages.clear();
    g_failed = false;
    g_allocations_to_failure = before;
    int result = MakeHelp("guide");
    g_allocations_to_failure = -1;
    if (!g_failed) {
      EXPECT_EQ(result, 1);
      break;
    }
    EXPECT_EQ(result, 0) << before;
    EXPECT_EQ(platform.Codes(), std::vector<unsigned>{19}) << before;
    EXPECT_EQ(Outputs(), good) << before;
    EXPECT_EQ(TempFilesIn("."), std::vector<std::string>{}) << before;
    if (HasFailure()) break;
  }
}

TEST_F(ShortageTest, AFailedAllocationInALargeBuildFailsIt) {
  WriteLargeGuide();
  ASSERT_EQ(MakeHelp("guide"), 1);
  const std::vector<std::string> good = Outputs();
  for (long before : {0L, 10L, 100L, 1000L, 3000L, 10000L, 30000L, 100000L}) {
    platform.messages.clear();
    g_failed = false;
    g_allocations_to_failure = before;
    int result = MakeHelp("guide");
    g_allocations_to_failure = -1;
    if (!g_failed) break;
    // A failure in work made ahead and not needed (the chunks behind an
    // .INCLUDE) costs nothing: the build is whole.
    EXPECT_EQ(platform.Codes(), result == 1 ? std::vector<unsigned>{} : std::vector<unsigned>{19}) << before;
    EXPECT_EQ(Outputs(), good) << before;
    EXPECT_EQ(TempFilesIn("."), std::vector<std::string>{}) << before;
  }
}

}  // namespace
