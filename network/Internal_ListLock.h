#pragma once
// Scoped read or write hold on one of a session's read-write locks.

#include "pal/PAL_ThreadManager.h"

namespace Network {

class ListLock {
public:
  ListLock(PAL::RWLockHandle lock, bool write) : lock_(lock) {
    if (write)
      PAL::ThreadManager::WriteLockRWLock(lock_);
    else
      PAL::ThreadManager::ReadLockRWLock(lock_);
  }
  ~ListLock() { Unlock(); }
  // Lets go before the end of the scope; the end then does nothing.
  void Unlock() {
    if (lock_) PAL::ThreadManager::UnlockRWLock(lock_);
    lock_ = nullptr;
  }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

private:
  PAL::RWLockHandle lock_;
};

}  // namespace Network
