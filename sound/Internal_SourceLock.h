#pragma once
// Scoped hold of the engine's source lock. OpenAL keeps one error state per
// context, shared by every thread, so each "clear, call, check" sequence
// runs under this lock; otherwise the update thread's errors would surface
// in the main thread's checks and the other way round.

#include "pal/PAL_ThreadManager.h"

namespace Sound {

class SourceLock {
public:
  // A null handle means there is no engine thread yet: nothing to exclude.
  explicit SourceLock(PAL::MutexHandle mutex)
      : mutex_(mutex), held_(mutex ? PAL::ThreadManager::LockMutex(mutex) : false) {}
  ~SourceLock() {
    if (held_) PAL::ThreadManager::UnlockMutex(mutex_);
  }
  SourceLock(const SourceLock&) = delete;
  SourceLock& operator=(const SourceLock&) = delete;

  bool Held() const { return held_; }
  // Held, or no lock exists to take.
  bool Usable() const { return held_ || !mutex_; }

private:
  PAL::MutexHandle mutex_;
  bool held_;
};

}  // namespace Sound
