// The live-memory counter the level road's leak check reads: blocks and
// bytes still live since it was installed, through collisions in its table
// and releases in any order, and blocks from before it left out.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Core_Memory.h"
#include "tests/game/LiveMemorySupport.h"

namespace {

using GameTest::LiveMemoryCounter;

void* Address(std::uintptr_t n) { return reinterpret_cast<void*>(n * 8); }

// Eight blocks for a table of 16 slots, at addresses whose home slots are
// 14, 14, 15, 15, 15, 0, 0 and 1: one probe run that wraps past the end.
constexpr std::uintptr_t kKeys[8] = {10, 34, 17, 24, 48, 7, 31, 14};
constexpr std::uint64_t SizeOf(int i) { return static_cast<std::uint64_t>(i + 1) * 10; }

TEST(LiveMemoryCounter, ReleasesInAnyOrderLeaveTheRestCounted) {
  // Releases by position in kKeys; -1 is an address never allocated.
  struct Case {
    const char* name;
    std::vector<int> released;
  };
  const std::vector<Case> cases = {
      {"none", {}},
      {"first to last", {0, 1, 2, 3, 4, 5, 6, 7}},
      {"last to first", {7, 6, 5, 4, 3, 2, 1, 0}},
      {"the run's head, then across the wrap", {0, 4, 5}},
      {"every other", {1, 3, 5, 7}},
      {"middle out", {3, 4, 2, 5, 1}},
      {"one twice", {2, 2}},
      {"never allocated", {-1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LiveMemoryCounter counter(8);
    std::uint64_t bytes = 0;
    for (int i = 0; i < 8; ++i) {
      counter.OnAllocate(Address(kKeys[i]), false, SizeOf(i), __FILE__, __LINE__);
      bytes += SizeOf(i);
    }
    std::vector<bool> live(8, true);
    std::uint64_t blocks = 8;
    for (int i : c.released) {
      counter.OnRelease(i < 0 ? Address(1000) : Address(kKeys[i]), false);
      if (i >= 0 && live[i]) {
        live[i] = false;
        --blocks;
        bytes -= SizeOf(i);
      }
    }
    EXPECT_EQ(counter.Live(), (LiveMemoryCounter::Sample{blocks, bytes}));
    // Whatever is left can still be found and released.
    for (int i = 0; i < 8; ++i) {
      if (live[i]) counter.OnRelease(Address(kKeys[i]), false);
    }
    EXPECT_EQ(counter.Live(), (LiveMemoryCounter::Sample{0, 0}));
    EXPECT_FALSE(counter.Overflowed());
    EXPECT_EQ(counter.Allocations(), 8u);
  }
}

TEST(LiveMemoryCounter, AFullTableSaysSoInsteadOfGrowing) {
  LiveMemoryCounter counter(2);
  counter.OnAllocate(Address(1), false, 4, __FILE__, __LINE__);
  counter.OnAllocate(Address(2), false, 4, __FILE__, __LINE__);
  EXPECT_FALSE(counter.Overflowed());
  counter.OnAllocate(Address(3), false, 4, __FILE__, __LINE__);
  EXPECT_TRUE(counter.Overflowed());
  EXPECT_EQ(counter.Live(), (LiveMemoryCounter::Sample{2, 8}));
}

TEST(LiveMemoryCounter, CountsTheTrackingAllocatorsBlocksSinceItWasInstalled) {
  [[maybe_unused]] static void* volatile sink;
  int* before = HVX_NEW int(1);
  LiveMemoryCounter counter;
  counter.Install();
  int* one = HVX_NEW int(2);
  sink = one;
  char* many = new char[100];
  sink = many;
  const LiveMemoryCounter::Sample both = counter.Live();
  delete before;
  delete one;
  const LiveMemoryCounter::Sample afterDeletes = counter.Live();
  delete[] many;
  counter.Uninstall();
  // Not counted once the counter is gone.
  char* after = new char[7];
  sink = after;
  delete[] after;
  if (counter.Allocations() == 0) GTEST_SKIP() << "this build keeps the standard global new";
  EXPECT_EQ(both, (LiveMemoryCounter::Sample{2, sizeof(int) + 100}));
  EXPECT_EQ(afterDeletes, (LiveMemoryCounter::Sample{1, 100}));
  EXPECT_EQ(counter.Live(), (LiveMemoryCounter::Sample{0, 0}));
  EXPECT_EQ(counter.Allocations(), 2u);
}

}  // namespace
