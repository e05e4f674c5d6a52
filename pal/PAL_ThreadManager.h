#pragma once
// The only way the engine makes threads and synchronisation objects. A
// manager owns every thread record, mutex, read-write lock and condition it
// creates; destroying it stops its threads and frees its objects. Threads
// still running after about 500 ms are handed to the orphan manager.

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>

namespace PAL {

using MutexHandle = pthread_mutex_t*;
using RWLockHandle = pthread_rwlock_t*;
using ConditionHandle = pthread_cond_t*;

class ThreadManager;
struct ThreadRecord;
using ThreadFunction = void (*)(ThreadRecord*);

struct ThreadRecord {
  pthread_t thread{};
  pthread_attr_t attributes{};
  ThreadFunction run = nullptr;
  ThreadFunction exit = nullptr;
  void* argument = nullptr;
  std::atomic<ThreadManager*> manager{nullptr};
  std::atomic<bool> stopRequested{false};
  std::atomic<std::int32_t> state{0};  // -1 once the thread has noticed a stop
  // Where the record sits in its manager's list (kept valid when the list
  // is handed to the orphan manager), so an ending thread leaves in O(1).
  std::list<ThreadRecord*>::iterator listed{};
  // A managed sleep waits on this instead of waking every millisecond to
  // look at the stop flag; whoever sets the flag or takes the manager away
  // wakes it.
  std::mutex sleepMutex;
  std::condition_variable sleepWake;
};

class ThreadManager {
public:
  ThreadManager();
  ~ThreadManager();
  ThreadManager(const ThreadManager&) = delete;
  ThreadManager& operator=(const ThreadManager&) = delete;

  // Each returns null on any library error, leaving nothing listed.
  MutexHandle CreateMutex(int type = PTHREAD_MUTEX_NORMAL);
  RWLockHandle CreateRWLock();
  ConditionHandle CreateCondition();
  // Null does nothing. Owners join their threads before destroying the
  // locks those threads use.
  void DestroyMutex(MutexHandle mutex);
  void DestroyRWLock(RWLockHandle lock);
  void DestroyCondition(ConditionHandle condition);

  // False for a null handle or a library error.
  static bool LockMutex(MutexHandle mutex);
  static bool UnlockMutex(MutexHandle mutex);
  static bool ReadLockRWLock(RWLockHandle lock);
  static bool WriteLockRWLock(RWLockHandle lock);
  static bool TryWriteLockRWLock(RWLockHandle lock);
  static bool UnlockRWLock(RWLockHandle lock);
  static bool SignalCondition(ConditionHandle condition, bool all);
  static bool WaitCondition(ConditionHandle condition, MutexHandle mutex);

  // Starts a detached thread running run(record), then exit(record). The
  // priority is clamped into what the default policy allows.
  ThreadRecord* CreateThread(ThreadFunction run, ThreadFunction exit, void* argument, int priority,
                             bool inheritScheduling);
  // True while no stop was requested and the record has a manager;
  // otherwise marks the record's state -1.
  static bool IsThreadRunning(ThreadRecord* record);
  // With a record and ms > 0: sleeps in 1 ms passes, returning false as
  // soon as a stop is requested. Otherwise one plain sleep (0 yields).
  static bool Sleep(std::uint32_t ms, ThreadRecord* record = nullptr);
  void StopThread(ThreadRecord* record, bool lowerPriority);
  void StopAllThreads(bool lowerPriority);

  std::size_t GetThreadCount();
  void SetWaitAtShutdown(bool wait) { waitAtShutdown_ = wait; }
  void SetWaitLimit(std::uint32_t passes) { waitLimit_ = passes; }

  static int GetMinimumPriority();
  static int GetMaximumPriority();
  static int GetNormalPriority();

private:
  static void* ThreadEntry(void* record);

  pthread_t creator_;
  std::list<ThreadRecord*> threads_;
  std::list<pthread_mutex_t> mutexes_;
  std::list<pthread_rwlock_t> rwlocks_;
  std::list<pthread_cond_t> conditions_;
  MutexHandle managerMutex_ = nullptr;
  bool waitAtShutdown_ = false;
  std::uint32_t waitLimit_ = 500;
};

// The process-wide managers. The orphan manager is built before the global
// one, so it is destroyed after it.
ThreadManager& GetGlobalThreadManager();
ThreadManager& GetOrphanThreadManager();

}  // namespace PAL
