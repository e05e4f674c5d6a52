#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "pal/PAL_ThreadManager.h"
#include "tests/common/WaitBoundSupport.h"

namespace {

using PAL::ThreadManager;
using PAL::ThreadRecord;

// Polls until the condition holds; the bound, counted in the time this
// process could run, only guards against a hang.
template <class Condition>
bool WaitFor(Condition condition) {
  return HalvexTest::WaitUntil(condition, 10000);
}

// What a test thread reports back; it outlives the thread's record.
struct Report {
  std::atomic<bool> ran{false};
  std::atomic<bool> exited{false};
  std::atomic<bool> release{false};
  std::atomic<int> stateAtExit{0};
  std::atomic<bool> sleepResult{true};
  std::atomic<pid_t> thread{0};
  std::atomic<int> wakeUps{0};
};

Report& ReportOf(ThreadRecord* record) { return *static_cast<Report*>(record->argument); }

void MarkRan(ThreadRecord* record) { ReportOf(record).ran = true; }
void MarkExited(ThreadRecord* record) {
  ReportOf(record).stateAtExit = record->state.load();
  ReportOf(record).exited = true;
}
void LoopUntilStopped(ThreadRecord* record) {
  ReportOf(record).ran = true;
  while (ThreadManager::IsThreadRunning(record)) ThreadManager::Sleep(1);
}
// Ignores its stop flag until the test releases it.
void IgnoreStop(ThreadRecord* record) {
  ReportOf(record).ran = true;
  while (!ReportOf(record).release.load()) ThreadManager::Sleep(1);
}
// Longer than any test run (ctest ends one after minutes): a sleep of
// this length that ends at all was cut short by a stop, never by its time.
constexpr std::uint32_t kLongSleepMs = 24u * 60u * 60u * 1000u;

void SleepLong(ThreadRecord* record) {
  Report& report = ReportOf(record);
  report.thread = static_cast<pid_t>(::gettid());
  report.ran = true;
  report.sleepResult = ThreadManager::Sleep(kLongSleepMs, record);
}

TEST(ThreadManagerObjects, CreateLockAndDestroy) {
  ThreadManager manager;
  PAL::MutexHandle mutex = manager.CreateMutex();
  PAL::MutexHandle recursive = manager.CreateMutex(PTHREAD_MUTEX_RECURSIVE);
  PAL::RWLockHandle rwlock = manager.CreateRWLock();
  PAL::ConditionHandle condition = manager.CreateCondition();
  ASSERT_NE(mutex, nullptr);
  ASSERT_NE(recursive, nullptr);
  ASSERT_NE(rwlock, nullptr);
  ASSERT_NE(condition, nullptr);
  EXPECT_EQ(manager.CreateMutex(12345), nullptr);  // not a mutex type

  EXPECT_TRUE(ThreadManager::LockMutex(mutex));
  EXPECT_TRUE(ThreadManager::UnlockMutex(mutex));
  EXPECT_TRUE(ThreadManager::LockMutex(recursive));
  EXPECT_TRUE(ThreadManager::LockMutex(recursive));
  EXPECT_TRUE(ThreadManager::UnlockMutex(recursive));
  EXPECT_TRUE(ThreadManager::UnlockMutex(recursive));
  EXPECT_TRUE(ThreadManager::ReadLockRWLock(rwlock));
  EXPECT_TRUE(ThreadManager::ReadLockRWLock(rwlock));
  EXPECT_FALSE(ThreadManager::TryWriteLockRWLock(rwlock));
  EXPECT_TRUE(ThreadManager::UnlockRWLock(rwlock));
  EXPECT_TRUE(ThreadManager::UnlockRWLock(rwlock));
  EXPECT_TRUE(ThreadManager::WriteLockRWLock(rwlock));
  EXPECT_TRUE(ThreadManager::UnlockRWLock(rwlock));
  EXPECT_TRUE(ThreadManager::TryWriteLockRWLock(rwlock));
  EXPECT_TRUE(ThreadManager::UnlockRWLock(rwlock));
  EXPECT_TRUE(ThreadManager::SignalCondition(condition, false));
  EXPECT_TRUE(ThreadManager::SignalCondition(condition, true));

  manager.DestroyMutex(mutex);
  manager.DestroyMutex(recursive);
  manager.DestroyRWLock(rwlock);
  manager.DestroyCondition(condition);
  // Null handles and handles of other managers are ignored.
  manager.DestroyMutex(nullptr);
  manager.DestroyRWLock(nullptr);
  manager.DestroyCondition(nullptr);
  pthread_mutex_t foreign = PTHREAD_MUTEX_INITIALIZER;
  manager.DestroyMutex(&foreign);
  EXPECT_TRUE(ThreadManager::LockMutex(&foreign));
  EXPECT_TRUE(ThreadManager::UnlockMutex(&foreign));
  // Objects left listed are freed with the manager (ASan checks the rest).
  EXPECT_NE(manager.CreateMutex(), nullptr);
  EXPECT_NE(manager.CreateRWLock(), nullptr);
  EXPECT_NE(manager.CreateCondition(), nullptr);
}

TEST(ThreadManagerObjects, NullHandlesFail) {
  EXPECT_FALSE(ThreadManager::LockMutex(nullptr));
  EXPECT_FALSE(ThreadManager::UnlockMutex(nullptr));
  EXPECT_FALSE(ThreadManager::ReadLockRWLock(nullptr));
  EXPECT_FALSE(ThreadManager::WriteLockRWLock(nullptr));
  EXPECT_FALSE(ThreadManager::TryWriteLockRWLock(nullptr));
  EXPECT_FALSE(ThreadManager::UnlockRWLock(nullptr));
  EXPECT_FALSE(ThreadManager::SignalCondition(nullptr, true));
  ThreadManager manager;
  EXPECT_FALSE(ThreadManager::WaitCondition(nullptr, manager.CreateMutex()));
  EXPECT_FALSE(ThreadManager::WaitCondition(manager.CreateCondition(), nullptr));
}

TEST(ThreadManagerObjects, HeldMutexIsNotDestroyedUnderItsHolder) {
  ThreadManager manager;
  PAL::MutexHandle mutex = manager.CreateMutex();
  std::atomic<bool> locked{false};
  std::atomic<bool> release{false};
  std::thread holder([&] {
    ThreadManager::LockMutex(mutex);
    locked = true;
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ThreadManager::UnlockMutex(mutex);
  });
  ASSERT_TRUE(WaitFor([&] { return locked.load(); }));
  manager.DestroyMutex(mutex);
  // Still held by the other thread, not unlocked behind its back.
  EXPECT_EQ(pthread_mutex_trylock(mutex), EBUSY);
  release = true;
  holder.join();
  manager.DestroyMutex(mutex);
}

TEST(ThreadManagerObjects, ConditionWakesWaiter) {
  ThreadManager manager;
  PAL::MutexHandle mutex = manager.CreateMutex();
  PAL::ConditionHandle condition = manager.CreateCondition();
  bool ready = false;
  bool woke = false;
  std::thread waiter([&] {
    ThreadManager::LockMutex(mutex);
    while (!ready) ThreadManager::WaitCondition(condition, mutex);
    woke = true;
    ThreadManager::UnlockMutex(mutex);
  });
  ThreadManager::LockMutex(mutex);
  ready = true;
  ThreadManager::SignalCondition(condition, false);
  ThreadManager::UnlockMutex(mutex);
  waiter.join();
  EXPECT_TRUE(woke);
  manager.DestroyCondition(condition);
  manager.DestroyMutex(mutex);
}

TEST(ThreadManagerThreads, RunThenExitThenRecordIsReleased) {
  ThreadManager manager;
  Report report;
  ThreadRecord* record = manager.CreateThread(&MarkRan, &MarkExited, &report, ThreadManager::GetNormalPriority(), true);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(WaitFor([&] { return manager.GetThreadCount() == 0; }));
  EXPECT_TRUE(report.ran);
  EXPECT_TRUE(report.exited);
  EXPECT_EQ(report.stateAtExit, 0);
}

TEST(ThreadManagerThreads, StopThreadEndsCooperativeLoop) {
  ThreadManager manager;
  Report report;
  ThreadRecord* record = manager.CreateThread(&LoopUntilStopped, &MarkExited, &report, 0, true);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(WaitFor([&] { return report.ran.load(); }));
  EXPECT_EQ(manager.GetThreadCount(), 1u);
  manager.StopThread(record, true);
  ASSERT_TRUE(WaitFor([&] { return manager.GetThreadCount() == 0; }));
  EXPECT_TRUE(report.exited);
  EXPECT_EQ(report.stateAtExit, -1);
  // The record is gone now; stopping it again must not touch it.
  manager.StopThread(record, false);
  manager.StopThread(nullptr, false);
}

TEST(ThreadManagerThreads, PrioritiesClampIntoDefaultPolicy) {
  const int minimum = sched_get_priority_min(SCHED_OTHER);
  const int maximum = sched_get_priority_max(SCHED_OTHER);
  EXPECT_EQ(ThreadManager::GetMinimumPriority(), minimum);
  EXPECT_EQ(ThreadManager::GetMaximumPriority(), maximum);
  EXPECT_EQ(ThreadManager::GetNormalPriority(), (minimum + maximum) / 2);

  ThreadManager manager;
  for (int priority : {-20, 0, 15, 99}) {
    for (bool inherit : {true, false}) {
      Report report;
      SCOPED_TRACE(testing::Message() << "priority " << priority << " inherit " << inherit);
      ASSERT_NE(manager.CreateThread(&MarkRan, &MarkExited, &report, priority, inherit), nullptr);
      ASSERT_TRUE(WaitFor([&] { return report.exited.load(); }));
      EXPECT_TRUE(report.ran);
    }
  }
  EXPECT_TRUE(WaitFor([&] { return manager.GetThreadCount() == 0; }));
}

TEST(ThreadManagerSleep, ZeroAndUnmanagedSleepsSucceed) {
  ThreadManager manager;
  ThreadRecord record;
  record.manager = &manager;
  EXPECT_TRUE(ThreadManager::Sleep(0, &record));
  EXPECT_TRUE(ThreadManager::Sleep(0));
  EXPECT_TRUE(ThreadManager::Sleep(2));
  EXPECT_TRUE(ThreadManager::Sleep(2, &record));
  EXPECT_EQ(record.state, 0);

  // A record without a manager counts as stopped.
  ThreadRecord orphaned;
  EXPECT_FALSE(ThreadManager::Sleep(5, &orphaned));
  EXPECT_EQ(orphaned.state, -1);
  EXPECT_FALSE(ThreadManager::IsThreadRunning(&orphaned));
  EXPECT_FALSE(ThreadManager::IsThreadRunning(nullptr));
}

TEST(ThreadManagerSleep, EveryWayOfStoppingCutsManagedSleepShort) {
  enum class Stop { kThread, kAllThreads, kDestroyManager };
  for (Stop stop : {Stop::kThread, Stop::kAllThreads, Stop::kDestroyManager}) {
    SCOPED_TRACE(static_cast<int>(stop));
    Report report;
    auto* manager = new ThreadManager;
    ThreadRecord* record = manager->CreateThread(&SleepLong, &MarkExited, &report, 0, true);
    ASSERT_NE(record, nullptr);
    // The stop is to wake a sleep, not to be found before one starts.
    ASSERT_TRUE(WaitFor([&] { return report.ran.load() && HalvexTest::ThreadSleeps(report.thread.load()); }));
    if (stop == Stop::kThread) manager->StopThread(record, false);
    if (stop == Stop::kAllThreads) manager->StopAllThreads(false);
    if (stop != Stop::kDestroyManager) {
      // Woken by the stop itself, before the manager goes.
      ASSERT_TRUE(WaitFor([&] { return report.exited.load(); })) << "the sleep went on after the stop";
    }
    delete manager;
    // Ended long before its day of sleep was up: the stop woke it.
    ASSERT_TRUE(WaitFor([&] { return report.exited.load(); })) << "the sleep went on after the stop";
    EXPECT_FALSE(report.sleepResult);
    EXPECT_EQ(report.stateAtExit, -1);
  }
}

// A managed sleep waits to be woken rather than looking at its stop flag
// every millisecond: a thread the sound engine keeps asleep between its
// passes would otherwise wake a thousand times a second.
constexpr std::uint32_t kQuietSleepMs = 200;

void SleepQuietly(ThreadRecord* record) {
  Report& report = ReportOf(record);
  rusage before{};
  rusage after{};
  getrusage(RUSAGE_THREAD, &before);
  report.sleepResult = ThreadManager::Sleep(kQuietSleepMs, record);
  getrusage(RUSAGE_THREAD, &after);
  report.wakeUps = static_cast<int>(after.ru_nvcsw - before.ru_nvcsw);
  report.ran = true;
}

TEST(ThreadManagerSleep, AManagedSleepDoesNotWakeUntilItsTimeOrAStop) {
  ThreadManager manager;
  Report report;
  ASSERT_NE(manager.CreateThread(&SleepQuietly, &MarkExited, &report, 0, true), nullptr);
  ASSERT_TRUE(WaitFor([&] { return report.exited.load(); }));
  EXPECT_TRUE(report.sleepResult);
  EXPECT_LT(report.wakeUps, 10) << "a " << kQuietSleepMs << " ms sleep woke " << report.wakeUps << " times";
}

TEST(ThreadManagerShutdown, DestroyingManagerStopsCooperativeThreads) {
  Report report;
  {
    ThreadManager manager;
    ASSERT_NE(manager.CreateThread(&LoopUntilStopped, &MarkExited, &report, 0, true), nullptr);
    ASSERT_TRUE(WaitFor([&] { return report.ran.load(); }));
  }
  // The destructor waited for the thread, which ended inside the limit.
  EXPECT_TRUE(WaitFor([&] { return report.exited.load(); }));
  EXPECT_EQ(report.stateAtExit, -1);
}

TEST(ThreadManagerShutdown, StubbornThreadIsAdoptedByOrphanManager) {
  ThreadManager& orphan = PAL::GetOrphanThreadManager();
  const std::size_t adoptedBefore = orphan.GetThreadCount();
  Report report;
  auto* manager = new ThreadManager;
  manager->SetWaitLimit(20);
  PAL::MutexHandle lock = manager->CreateMutex();
  ThreadRecord* record = manager->CreateThread(&IgnoreStop, &MarkExited, &report, 0, true);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(WaitFor([&] { return report.ran.load(); }));
  ASSERT_NE(lock, nullptr);
  delete manager;

  // The thread is still running (held by the test), now under the orphan
  // manager, with its stop flag set.
  EXPECT_FALSE(report.exited);
  EXPECT_EQ(orphan.GetThreadCount(), adoptedBefore + 1);
  EXPECT_EQ(record->manager.load(), &orphan);
  EXPECT_TRUE(record->stopRequested);

  // Ending now must unregister from the orphan manager only: ASan reports
  // any touch of the destroyed manager.
  report.release = true;
  ASSERT_TRUE(WaitFor([&] { return report.exited.load(); }));
  EXPECT_TRUE(WaitFor([&] { return orphan.GetThreadCount() == adoptedBefore; }));
}

TEST(ThreadManagerShutdown, ProcessWideManagersAreDistinctAndStable) {
  EXPECT_NE(&PAL::GetGlobalThreadManager(), &PAL::GetOrphanThreadManager());
  EXPECT_EQ(&PAL::GetGlobalThreadManager(), &PAL::GetGlobalThreadManager());
  EXPECT_EQ(&PAL::GetOrphanThreadManager(), &PAL::GetOrphanThreadManager());
}

}  // namespace
