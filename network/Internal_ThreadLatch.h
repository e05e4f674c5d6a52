#pragma once
// A one-shot "this thread has left" signal. The thread raises it as the last
// thing it does with its owner's data; the owner waits on it before freeing
// anything the thread used. Unlike a bare condition signal it cannot be
// missed: the flag is the predicate.

#include "pal/PAL_ThreadManager.h"

namespace Network {

class ThreadLatch {
public:
  bool Create(PAL::ThreadManager& threads) {
    mutex_ = threads.CreateMutex();
    condition_ = threads.CreateCondition();
    if (!mutex_ || !condition_) {
      Destroy(threads);
      return false;
    }
    raised_ = false;
    return true;
  }
  void Destroy(PAL::ThreadManager& threads) {
    threads.DestroyCondition(condition_);
    threads.DestroyMutex(mutex_);
    condition_ = nullptr;
    mutex_ = nullptr;
  }
  bool IsValid() const { return mutex_ && condition_; }
  void Reset() { raised_ = false; }

  void Raise() {
    PAL::ThreadManager::LockMutex(mutex_);
    raised_ = true;
    PAL::ThreadManager::SignalCondition(condition_, true);
    PAL::ThreadManager::UnlockMutex(mutex_);
  }
  void Wait() {
    PAL::ThreadManager::LockMutex(mutex_);
    while (!raised_) PAL::ThreadManager::WaitCondition(condition_, mutex_);
    PAL::ThreadManager::UnlockMutex(mutex_);
  }

private:
  PAL::MutexHandle mutex_ = nullptr;
  PAL::ConditionHandle condition_ = nullptr;
  bool raised_ = false;
};

}  // namespace Network
