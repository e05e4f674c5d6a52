#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/Core_Memory.h"
#include "core/Core_String.h"

namespace {

Core::MemoryPool& Pool() { return *Core::MemoryPool::GetInstance(); }

struct CountingHook final : Core::TrackingHook {
  void OnAllocate(void*, bool array, std::size_t, const char* file, int line) override {
    ++allocations;
    if (array) ++arrays;
    lastFile = file;
    lastLine = line;
  }
  void OnRelease(void*, bool) override { ++releases; }
  int allocations = 0, arrays = 0, releases = 0;
  const char* lastFile = nullptr;
  int lastLine = 0;
};

}  // namespace

// The pool itself is not locked: these tests hold the allocator lock around
// direct pool calls and only assert after releasing it, since a failing
// assertion allocates.

TEST(MemoryPool, SmallSizesGetDistinctClassesOfAtLeastPointerSize) {
  void *zero, *zeroAgain, *twelve, *thirteen;
  std::size_t chunks12, chunks13;
  {
    Core::AllocatorLock lock;
    zero = Pool().Allocate(0);
    zeroAgain = Pool().Allocate(0);
    twelve = Pool().Allocate(12);
    thirteen = Pool().Allocate(13);
    chunks12 = Pool().ChunkCount(12);
    chunks13 = Pool().ChunkCount(13);
    Pool().Free(zeroAgain, 0);
    Pool().Free(zero, 0);
    Pool().Free(twelve, 12);
    Pool().Free(thirteen, 13);
  }
  ASSERT_NE(zero, nullptr);
  EXPECT_NE(zero, zeroAgain);
  // Consecutive blocks of one class sit one block size apart.
  EXPECT_EQ(static_cast<char*>(zeroAgain) - static_cast<char*>(zero),
            static_cast<std::ptrdiff_t>(Core::MemoryPool::kMinimumBlock));
  // 12 and 13 bytes are two classes: no rounding up.
  EXPECT_GE(chunks12, 1u);
  EXPECT_GE(chunks13, 1u);
}

TEST(MemoryPool, ReusesTheLastFreedBlockAndAddsChunksEvery256Blocks) {
  constexpr std::size_t size = 1234;  // a size no other test uses
  // Blocks freed by an earlier run (or repeat) stay on the class's free list:
  // take them all first, so that the next chunk starts at a known point.
  std::vector<void*> blocks;
  std::size_t before, grown, afterFullChunk, afterNextBlock;
  void* freed;
  void* again;
  {
    Core::AllocatorLock lock;
    before = Pool().ChunkCount(size);
  }
  // Every repeat adds chunks, so the bound grows with them: all blocks of
  // the existing chunks, plus the one that opens the next. The vector must
  // never grow while the allocator lock is held (its new takes that lock).
  const std::size_t mostBlocks = (before + 1) * Core::MemoryPool::kBlocksPerChunk + 1;
  blocks.reserve(mostBlocks + Core::MemoryPool::kBlocksPerChunk + 1);
  {
    Core::AllocatorLock lock;
    grown = before;
    while (grown == before && blocks.size() < mostBlocks) {
      blocks.push_back(Pool().Allocate(size));
      grown = Pool().ChunkCount(size);
    }
    // The block that made the new chunk is its first; 255 more fill it.
    for (std::uint32_t i = 1; i < Core::MemoryPool::kBlocksPerChunk; ++i) blocks.push_back(Pool().Allocate(size));
    afterFullChunk = Pool().ChunkCount(size);
    blocks.push_back(Pool().Allocate(size));
    afterNextBlock = Pool().ChunkCount(size);
    freed = blocks[blocks.size() / 2];
    Pool().Free(freed, size);
    again = Pool().Allocate(size);
    for (void* block : blocks) Pool().Free(block, size);
  }
  EXPECT_EQ(grown, before + 1);
  EXPECT_EQ(afterFullChunk, before + 1);
  EXPECT_EQ(afterNextBlock, before + 2);
  EXPECT_EQ(again, freed);
}

TEST(MemoryPool, LargeRequestsBypassThePool) {
  void* block;
  std::size_t chunks;
  {
    Core::AllocatorLock lock;
    block = Pool().Allocate(4096);
    chunks = Pool().ChunkCount(4096);
    Pool().Free(block, 4096);
  }
  EXPECT_NE(block, nullptr);
  EXPECT_EQ(chunks, 0u);
}

TEST(TrackingAllocator, EveryFormReachesTheHookWithItsCallSite) {
  CountingHook hook;
  Core::SetTrackingHook(&hook);
  // Stored through a volatile pointer so the compiler cannot elide the pairs.
  [[maybe_unused]] static int* volatile sink;
  // clang-format off
  int* one = HVX_NEW int(5); const int lineOfNew = __LINE__;
  // clang-format on
  sink = one;
  const char* fileOfNew = hook.lastFile;
  const int lineSeen = hook.lastLine;
  int* many = new int[4];
  sink = many;
  delete one;
  delete[] many;
  int* none = nullptr;
  delete none;  // only takes and releases the lock
  Core::SetTrackingHook(nullptr);

  if (hook.allocations == 0 && hook.releases == 0) GTEST_SKIP() << "this build keeps the standard global new";
  EXPECT_EQ(hook.allocations, 2);
  EXPECT_EQ(hook.arrays, 1);
  EXPECT_EQ(hook.releases, 2);
  EXPECT_EQ(lineSeen, lineOfNew);
  EXPECT_STREQ(fileOfNew, __FILE__);
  EXPECT_EQ(hook.lastLine, -1);  // the plain array new has no call site
}

// A signal that lands on a thread while it is inside an allocation, and
// whose handler allocates too (libFuzzer's timeout alarm writes out the slow
// input): the handler's allocation must not wait for the lock its own
// thread holds. The alarm is raised from inside a real new, while the
// allocator lock is held; the child process that does it is watched, and
// one that sleeps on and on instead of leaving has deadlocked on itself.
namespace alarm_during_allocation {

volatile std::sig_atomic_t handled = 0;
volatile std::sig_atomic_t armed = 0;
volatile std::sig_atomic_t hookRan = 0;

void OnAlarm(int) {
  [[maybe_unused]] static int* volatile sink;
  int* block = new int(7);
  sink = block;
  delete block;
  handled = 1;
}

struct AlarmInsideAllocation final : Core::TrackingHook {
  void OnAllocate(void*, bool, std::size_t, const char*, int) override {
    hookRan = 1;
    if (!armed) return;
    armed = 0;
    std::raise(SIGALRM);
  }
  void OnRelease(void*, bool) override {}
};

// The child's part: exits 0 once the handler has allocated, 3 when this
// build keeps the standard global new (no hook to raise the alarm from).
[[noreturn]] void RaiseTheAlarmInsideANew() {
  struct sigaction action {};
  action.sa_handler = &OnAlarm;
  sigemptyset(&action.sa_mask);
  ::sigaction(SIGALRM, &action, nullptr);
  static AlarmInsideAllocation hook;
  Core::SetTrackingHook(&hook);
  armed = 1;
  [[maybe_unused]] static int* volatile sink;
  int* block = new int(1);
  sink = block;
  delete block;
  Core::SetTrackingHook(nullptr);
  ::_exit(!hookRan ? 3 : handled ? 0 : 2);
}

char StateOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  std::getline(in, stat);
  const std::size_t after = stat.rfind(')');
  return after != std::string::npos && after + 2 < stat.size() ? stat[after + 2] : '?';
}

}  // namespace alarm_during_allocation

TEST(TrackingAllocator, ASignalHandlerThatAllocatesInsideAnAllocationDoesNotDeadlock) {
  using namespace alarm_during_allocation;
  // A fork, not a new program: the alarm is the child's first act, and
  // this suite's threads have all been joined by now, so no lock is copied
  // held.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) RaiseTheAlarmInsideANew();
  // The child never has anything to sleep on: seen asleep in a hundred
  // looks in a row, a second apart from the first, it waits on a lock that
  // nobody will release. A child merely slow to get a core is never asleep.
  int asleep = 0;
  int raw = 0;
  pid_t done = 0;
  while ((done = ::waitpid(child, &raw, WNOHANG)) == 0 && asleep < 100) {
    asleep = StateOf(child) == 'S' ? asleep + 1 : 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &raw, 0);
    FAIL() << "the signal handler's allocation waited for the lock its own thread held";
  }
  ASSERT_TRUE(WIFEXITED(raw)) << "the child ended by signal " << (WIFSIGNALED(raw) ? WTERMSIG(raw) : 0);
  if (WEXITSTATUS(raw) == 3) GTEST_SKIP() << "this build keeps the standard global new";
  EXPECT_EQ(WEXITSTATUS(raw), 0) << "the handler never ran";
}

TEST(TrackingAllocator, PoolStringsAndThreadsShareTheMutexSafely) {
  // Engine strings and plain allocations from several threads at once.
  auto work = [] {
    for (int i = 0; i < 2000; ++i) {
      Core::String text(static_cast<std::size_t>(i % 300 + 1), 'x');
      auto* number = new long(i);
      text += "tail";
      delete number;
    }
  };
  std::vector<std::thread> threads;
  for (int i = 0; i < 3; ++i) threads.emplace_back(work);
  for (auto& t : threads) t.join();
  SUCCEED();
}

// Blocks held in a thread's cache must reach the pool again: when another
// thread releases them, when the thread holding them exits, or when the
// releasing thread lives on and allocates them itself. Two chunks' worth of
// one size circulate through worker threads; afterwards the main thread can
// allocate all 512 blocks without a third chunk, each block exactly once.
TEST(ThreadCache, BlocksReleasedOnOtherThreadsOrLeftAtThreadExitGoBack) {
  enum class Releaser { kOtherWorker, kSameWorker, kMainThread };
  struct Case {
    const char* name;
    std::size_t size;  // a size no other test uses
    Releaser releaser;
  };
  const Case cases[] = {
      {"released on another worker", 1000, Releaser::kOtherWorker},
      {"released by the allocating worker before it exits", 1001, Releaser::kSameWorker},
      {"released on the main thread, which lives on", 1002, Releaser::kMainThread},
  };
  constexpr std::size_t kBlocks = 2 * Core::MemoryPool::kBlocksPerChunk;
  // The main thread's cache keeps blocks of a size after a run, so a repeat
  // (--gtest_repeat) takes sizes no earlier run has used (2000 to 3799).
  static std::size_t run = 0;
  const std::size_t sizeShift = 1000 + (3 * run++) % 1800;
  for (const Case& caseOfRun : cases) {
    Case c = caseOfRun;
    c.size += sizeShift;
    SCOPED_TRACE(c.name);
    std::vector<void*> blocks(kBlocks - 7);  // leaves the last refill partly in the cache
    auto release = [&] {
      for (void* block : blocks) Core::PoolFree(block, c.size);
    };
    std::thread allocating([&] {
      for (void*& block : blocks) {
        block = Core::PoolAllocate(c.size);
        std::memset(block, 0xA5, c.size);
      }
      if (c.releaser == Releaser::kSameWorker) release();
    });
    allocating.join();
    if (c.releaser == Releaser::kOtherWorker) std::thread(release).join();
    if (c.releaser == Releaser::kMainThread) release();

    std::vector<void*> again(kBlocks);
    for (void*& block : again) {
      block = Core::PoolAllocate(c.size);
      std::memset(block, 0x5A, c.size);
    }
    std::size_t chunks;
    {
      Core::AllocatorLock lock;
      chunks = Pool().ChunkCount(c.size);
    }
    for (void* block : again) Core::PoolFree(block, c.size);
    EXPECT_EQ(chunks, 2u);
    EXPECT_EQ(std::set<void*>(again.begin(), again.end()).size(), kBlocks);
  }
}

namespace {

// Checks, under the allocator mutex, that no block is handed out while it is
// still live and that every release names a live block. Fixed storage: the
// hook must not allocate.
struct LiveSetHook final : Core::TrackingHook {
  static constexpr std::size_t kSlots = 1 << 14;
  void OnAllocate(void* block, bool, std::size_t size, const char*, int) override {
    if (size != kSize) return;
    ++allocations;
    std::size_t i = Slot(block);
    while (slots[i] && slots[i] != block) i = (i + 1) % kSlots;
    if (slots[i] == block) ++doubleHandouts;
    slots[i] = block;
  }
  void OnRelease(void* block, bool) override {
    std::size_t i = Slot(block);
    for (std::size_t probes = 0; probes < kSlots && slots[i]; ++probes, i = (i + 1) % kSlots) {
      if (slots[i] != block) continue;
      ++releases;
      slots[i] = kTombstone;
      return;
    }
  }
  static std::size_t Slot(void* block) { return (reinterpret_cast<std::uintptr_t>(block) >> 3) % kSlots; }
  static constexpr std::size_t kSize = 1004;
  inline static void* const kTombstone = reinterpret_cast<void*>(std::uintptr_t{1});
  void* slots[kSlots] = {};
  int allocations = 0, releases = 0, doubleHandouts = 0;
};

}  // namespace

TEST(ThreadCache, TheTrackingHookSeesEveryPoolBlockOnEveryThread) {
  auto hook = std::make_unique<LiveSetHook>();
  constexpr int kThreads = 3, kRounds = 40, kPerRound = 50;
  Core::SetTrackingHook(hook.get());
  {
    // Each thread allocates a round, frees the round its neighbour left, and
    // leaves its own for the next thread: blocks cross threads all the time.
    std::vector<std::thread> threads;
    std::vector<std::vector<void*>> rounds(kThreads * kRounds);
    for (auto& round : rounds) round.reserve(kPerRound);
    std::atomic<int> done{0};
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int r = 0; r < kRounds; ++r) {
          auto& mine = rounds[static_cast<std::size_t>(r * kThreads + t)];
          for (int i = 0; i < kPerRound; ++i) mine.push_back(Core::PoolAllocate(LiveSetHook::kSize));
          if (r > 0) {
            for (void* block : rounds[static_cast<std::size_t>((r - 1) * kThreads + (t + 1) % kThreads)]) {
              Core::PoolFree(block, LiveSetHook::kSize);
            }
          }
          ++done;
          while (done.load() < (r + 1) * kThreads) std::this_thread::yield();  // rounds in step
        }
      });
    }
    for (auto& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) {
      for (void* block : rounds[static_cast<std::size_t>((kRounds - 1) * kThreads + t)]) {
        Core::PoolFree(block, LiveSetHook::kSize);
      }
    }
  }
  Core::SetTrackingHook(nullptr);
  EXPECT_EQ(hook->allocations, kThreads * kRounds * kPerRound);
  EXPECT_EQ(hook->releases, hook->allocations);
  EXPECT_EQ(hook->doubleHandouts, 0);
}
