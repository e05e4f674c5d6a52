#include "pal/PAL_ThreadManager.h"

#include <sched.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace PAL {

namespace {

struct PriorityRange {
  int minimum;
  int maximum;
  int normal;
};

const PriorityRange& Priorities() {
  static const PriorityRange range = [] {
    int minimum = sched_get_priority_min(SCHED_OTHER);
    int maximum = sched_get_priority_max(SCHED_OTHER);
    if (minimum < 0 || maximum < minimum) minimum = maximum = 0;
    return PriorityRange{minimum, maximum, (minimum + maximum) / 2};
  }();
  return range;
}

// Orders a thread's final look at the manager its record names against the
// hand-over of records to the orphan manager. Without it an ending thread
// could read its old manager, lose the processor while that manager is torn
// down, and then lock a mutex that no longer exists. Ending threads share it
// (they only read the manager pointer, and each then takes its own manager's
// mutex), so they never queue behind one another; a hand-over takes it
// alone, and is preferred so that a stream of ending threads cannot hold it
// off. Constant-initialised and never destroyed, so it is usable during
// process exit as well.
pthread_rwlock_t handoverLock = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;

struct HandoverLock {
  HandoverLock() { pthread_rwlock_wrlock(&handoverLock); }
  ~HandoverLock() { pthread_rwlock_unlock(&handoverLock); }
  HandoverLock(const HandoverLock&) = delete;
  HandoverLock& operator=(const HandoverLock&) = delete;
};

struct EndingThreadLock {
  EndingThreadLock() { pthread_rwlock_rdlock(&handoverLock); }
  ~EndingThreadLock() { pthread_rwlock_unlock(&handoverLock); }
  EndingThreadLock(const EndingThreadLock&) = delete;
  EndingThreadLock& operator=(const EndingThreadLock&) = delete;
};

// The live orphan manager; null before it is built and after it is gone, when
// records that would be adopted are left without a manager instead (their
// threads then free the record on their own).
std::atomic<ThreadManager*> orphanManager{nullptr};
// Set while this thread constructs the orphan manager, so that its
// constructor knows what it is building and does not ask for itself.
thread_local bool buildingOrphan = false;

// Locks that could not be destroyed safely when their manager went away
// (another thread still holds them). Their nodes are parked here, still
// allocated, rather than freed under a thread that may yet unlock them.
std::list<pthread_mutex_t>& AbandonedMutexes() {
  static auto* list = new std::list<pthread_mutex_t>;
  return *list;
}
std::list<pthread_rwlock_t>& AbandonedRWLocks() {
  static auto* list = new std::list<pthread_rwlock_t>;
  return *list;
}

// Destroys a mutex only when nobody holds it. Unlocking a normal mutex held
// by another thread and destroying it under that thread is undefined, so a
// held mutex is left alone.
// Wakes a thread in a managed sleep after its stop flag or its manager
// changed. The record is alive: it is listed, and the caller holds the lock
// of the list it is in.
void WakeSleeper(ThreadRecord* record) {
  std::lock_guard<std::mutex> lock(record->sleepMutex);
  record->sleepWake.notify_all();
}

bool TryDestroyMutex(pthread_mutex_t* mutex) {
  if (pthread_mutex_trylock(mutex) != 0) return false;
  pthread_mutex_unlock(mutex);
  return pthread_mutex_destroy(mutex) == 0;
}

bool TryDestroyRWLock(pthread_rwlock_t* lock) {
  if (pthread_rwlock_trywrlock(lock) != 0) return false;
  pthread_rwlock_unlock(lock);
  return pthread_rwlock_destroy(lock) == 0;
}

void SleepMilliseconds(std::uint32_t ms) {
  if (ms == 0) {
    sched_yield();
    return;
  }
  timespec remaining{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

template <class T>
typename std::list<T>::iterator FindNode(std::list<T>& list, const T* object) {
  return std::find_if(list.begin(), list.end(), [object](const T& node) { return &node == object; });
}

class ManagerLock {
public:
  explicit ManagerLock(MutexHandle mutex) : mutex_(mutex) {
    if (mutex_) pthread_mutex_lock(mutex_);
  }
  ~ManagerLock() {
    if (mutex_) pthread_mutex_unlock(mutex_);
  }
  ManagerLock(const ManagerLock&) = delete;
  ManagerLock& operator=(const ManagerLock&) = delete;

private:
  MutexHandle mutex_;
};

void LowerPriority(pthread_t thread) {
  sched_param parameter{};
  parameter.sched_priority = Priorities().minimum;
  pthread_setschedparam(thread, SCHED_OTHER, &parameter);
}

}  // namespace

ThreadManager::ThreadManager() : creator_(pthread_self()) {
  Priorities();
  if (buildingOrphan) {
    orphanManager.store(this);
  } else {
    // Build the orphan manager before any other manager is complete, so it
    // is destroyed after every static manager that may hand threads to it.
    GetOrphanThreadManager();
  }
  managerMutex_ = CreateMutex(PTHREAD_MUTEX_NORMAL);
}

ThreadManager::~ThreadManager() {
  static_cast<void>(creator_);  // only read from a debugger: who built this manager
  if (orphanManager.load() == this) {
    // From here on adopted threads are left to free their own records.
    HandoverLock handover;
    orphanManager.store(nullptr);
  }
  waitAtShutdown_ = true;
  StopAllThreads(false);

  // Owners join their threads before destroying the locks those threads
  // use; whatever is still held now belongs to a thread that was not
  // joined, and is parked rather than pulled out from under it.
  for (auto& condition : conditions_) {
    pthread_cond_broadcast(&condition);
    pthread_cond_destroy(&condition);
  }
  conditions_.clear();
  {
    HandoverLock handover;
    for (auto it = rwlocks_.begin(); it != rwlocks_.end();) {
      auto next = std::next(it);
      if (!TryDestroyRWLock(&*it)) AbandonedRWLocks().splice(AbandonedRWLocks().end(), rwlocks_, it);
      it = next;
    }
    for (auto it = mutexes_.begin(); it != mutexes_.end();) {
      auto next = std::next(it);
      if (&*it != managerMutex_ && !TryDestroyMutex(&*it)) {
        AbandonedMutexes().splice(AbandonedMutexes().end(), mutexes_, it);
      }
      it = next;
    }
  }
  if (managerMutex_) pthread_mutex_destroy(managerMutex_);
  managerMutex_ = nullptr;
  rwlocks_.clear();
  mutexes_.clear();
  // Records of threads that are still running stay allocated: those threads
  // free them. threads_ is empty here, as every record went to the orphan
  // manager or was released by its thread.
  threads_.clear();
}

MutexHandle ThreadManager::CreateMutex(int type) {
  ManagerLock lock(managerMutex_);
  mutexes_.emplace_back();
  pthread_mutex_t* mutex = &mutexes_.back();
  pthread_mutexattr_t attributes;
  bool ok = pthread_mutexattr_init(&attributes) == 0;
  if (ok) {
    ok = pthread_mutexattr_settype(&attributes, type) == 0 && pthread_mutex_init(mutex, &attributes) == 0;
    pthread_mutexattr_destroy(&attributes);
  }
  if (!ok) {
    mutexes_.pop_back();
    return nullptr;
  }
  return mutex;
}

RWLockHandle ThreadManager::CreateRWLock() {
  ManagerLock lock(managerMutex_);
  rwlocks_.emplace_back();
  if (pthread_rwlock_init(&rwlocks_.back(), nullptr) != 0) {
    rwlocks_.pop_back();
    return nullptr;
  }
  return &rwlocks_.back();
}

ConditionHandle ThreadManager::CreateCondition() {
  ManagerLock lock(managerMutex_);
  conditions_.emplace_back();
  if (pthread_cond_init(&conditions_.back(), nullptr) != 0) {
    conditions_.pop_back();
    return nullptr;
  }
  return &conditions_.back();
}

void ThreadManager::DestroyMutex(MutexHandle mutex) {
  if (!mutex || mutex == managerMutex_) return;
  ManagerLock lock(managerMutex_);
  auto it = FindNode(mutexes_, mutex);
  // A held mutex stays listed; the manager's destructor tries again.
  if (it != mutexes_.end() && TryDestroyMutex(mutex)) mutexes_.erase(it);
}

void ThreadManager::DestroyRWLock(RWLockHandle rwlock) {
  if (!rwlock) return;
  ManagerLock lock(managerMutex_);
  auto it = FindNode(rwlocks_, rwlock);
  if (it != rwlocks_.end() && TryDestroyRWLock(rwlock)) rwlocks_.erase(it);
}

void ThreadManager::DestroyCondition(ConditionHandle condition) {
  if (!condition) return;
  ManagerLock lock(managerMutex_);
  auto it = FindNode(conditions_, condition);
  if (it == conditions_.end()) return;
  pthread_cond_broadcast(condition);
  pthread_cond_destroy(condition);
  conditions_.erase(it);
}

bool ThreadManager::LockMutex(MutexHandle mutex) { return mutex && pthread_mutex_lock(mutex) == 0; }
bool ThreadManager::UnlockMutex(MutexHandle mutex) { return mutex && pthread_mutex_unlock(mutex) == 0; }
bool ThreadManager::ReadLockRWLock(RWLockHandle lock) { return lock && pthread_rwlock_rdlock(lock) == 0; }
bool ThreadManager::WriteLockRWLock(RWLockHandle lock) { return lock && pthread_rwlock_wrlock(lock) == 0; }
bool ThreadManager::TryWriteLockRWLock(RWLockHandle lock) { return lock && pthread_rwlock_trywrlock(lock) == 0; }
bool ThreadManager::UnlockRWLock(RWLockHandle lock) { return lock && pthread_rwlock_unlock(lock) == 0; }

bool ThreadManager::SignalCondition(ConditionHandle condition, bool all) {
  if (!condition) return false;
  return (all ? pthread_cond_broadcast(condition) : pthread_cond_signal(condition)) == 0;
}

bool ThreadManager::WaitCondition(ConditionHandle condition, MutexHandle mutex) {
  return condition && mutex && pthread_cond_wait(condition, mutex) == 0;
}

ThreadRecord* ThreadManager::CreateThread(ThreadFunction run, ThreadFunction exit, void* argument, int priority,
                                          bool inheritScheduling) {
  auto* record = new ThreadRecord();
  if (pthread_attr_init(&record->attributes) != 0) {
    delete record;
    return nullptr;
  }
  // SCHED_OTHER allows a single priority on Linux; explicit scheduling with
  // anything outside its range fails, so the request is clamped.
  sched_param parameter{};
  parameter.sched_priority = std::clamp(priority, Priorities().minimum, Priorities().maximum);
  bool ok = pthread_attr_setdetachstate(&record->attributes, PTHREAD_CREATE_DETACHED) == 0 &&
            pthread_attr_setinheritsched(&record->attributes,
                                         inheritScheduling ? PTHREAD_INHERIT_SCHED : PTHREAD_EXPLICIT_SCHED) == 0;
  if (ok && !inheritScheduling) ok = pthread_attr_setschedpolicy(&record->attributes, SCHED_OTHER) == 0;
  if (ok) ok = pthread_attr_setschedparam(&record->attributes, &parameter) == 0;
  if (!ok) {
    pthread_attr_destroy(&record->attributes);
    delete record;
    return nullptr;
  }
  record->run = run;
  record->exit = exit;
  record->argument = argument;
  record->manager.store(this);

  if (!LockMutex(managerMutex_)) {
    pthread_attr_destroy(&record->attributes);
    delete record;
    return nullptr;
  }
  // Listed before it starts, and the manager mutex is held until the handle
  // is stored: a thread that ends at once still finds itself in the list,
  // and nobody reads the handle before pthread_create has written it.
  threads_.push_back(record);
  record->listed = std::prev(threads_.end());
  if (pthread_create(&record->thread, &record->attributes, &ThreadManager::ThreadEntry, record) != 0) {
    threads_.pop_back();
    pthread_attr_destroy(&record->attributes);
    UnlockMutex(managerMutex_);
    delete record;
    return nullptr;
  }
  pthread_attr_destroy(&record->attributes);
  UnlockMutex(managerMutex_);
  return record;
}

void* ThreadManager::ThreadEntry(void* argument) {
  auto* record = static_cast<ThreadRecord*>(argument);
  if (record->run) record->run(record);
  if (record->exit) record->exit(record);
  {
    // The manager is read under the hand-over lock: the one named now is
    // alive until the lock is released (a destroyed manager's records have
    // already been pointed elsewhere, iterators and all).
    EndingThreadLock ending;
    if (ThreadManager* manager = record->manager.load()) {
      ManagerLock lock(manager->managerMutex_);
      manager->threads_.erase(record->listed);
    }
  }
  delete record;
  return nullptr;
}

bool ThreadManager::IsThreadRunning(ThreadRecord* record) {
  if (!record) return false;
  if (!record->stopRequested.load() && record->manager.load()) return true;
  record->state.store(-1);
  return false;
}

bool ThreadManager::Sleep(std::uint32_t ms, ThreadRecord* record) {
  if (!record || ms == 0) {
    SleepMilliseconds(ms);
    return true;
  }
  // The flag and the manager are looked at under the record's sleep mutex,
  // and whoever changes them wakes the sleeper under it, so no stop is
  // missed between the look and the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  std::unique_lock<std::mutex> lock(record->sleepMutex);
  for (;;) {
    if (record->stopRequested.load() || !record->manager.load()) {
      record->state.store(-1);
      return false;
    }
    if (record->sleepWake.wait_until(lock, deadline) == std::cv_status::timeout) return true;
  }
}

void ThreadManager::StopThread(ThreadRecord* record, bool lowerPriority) {
  if (!record) return;
  ManagerLock lock(managerMutex_);
  // Only a listed record is known to be alive: an ended thread has already
  // freed its record.
  if (std::find(threads_.begin(), threads_.end(), record) == threads_.end()) return;
  record->stopRequested.store(true);
  WakeSleeper(record);
  if (lowerPriority) LowerPriority(record->thread);
}

void ThreadManager::StopAllThreads(bool lowerPriority) {
  {
    ManagerLock lock(managerMutex_);
    for (ThreadRecord* record : threads_) {
      record->stopRequested.store(true);
      WakeSleeper(record);
      if (lowerPriority) LowerPriority(record->thread);
    }
  }
  if (!waitAtShutdown_) return;
  for (std::uint32_t pass = 0; pass < waitLimit_ && GetThreadCount() != 0; ++pass) SleepMilliseconds(1);

  HandoverLock handover;
  ThreadManager* adopter = orphanManager.load();
  if (adopter == this) return;  // the orphan manager keeps its own threads
  ManagerLock lock(managerMutex_);
  if (threads_.empty()) return;
  ManagerLock adopterLock(adopter ? adopter->managerMutex_ : nullptr);
  for (ThreadRecord* record : threads_) {
    record->manager.store(adopter);
    if (!adopter) WakeSleeper(record);
  }
  if (adopter) adopter->threads_.splice(adopter->threads_.end(), threads_);
  threads_.clear();
}

std::size_t ThreadManager::GetThreadCount() {
  ManagerLock lock(managerMutex_);
  return threads_.size();
}

int ThreadManager::GetMinimumPriority() { return Priorities().minimum; }
int ThreadManager::GetMaximumPriority() { return Priorities().maximum; }
int ThreadManager::GetNormalPriority() { return Priorities().normal; }

ThreadManager& GetOrphanThreadManager() {
  static ThreadManager& orphan = []() -> ThreadManager& {
    buildingOrphan = true;
    static ThreadManager manager;
    buildingOrphan = false;
    return manager;
  }();
  return orphan;
}

ThreadManager& GetGlobalThreadManager() {
  GetOrphanThreadManager();
  static ThreadManager manager;
  return manager;
}

}  // namespace PAL
