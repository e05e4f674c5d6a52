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
  ~ListLock() { PAL::ThreadManager::UnlockRWLock(lock_); }
  ListLock(const ListLock&) = delete;
  ListLock& operator=(const ListLock&) = delete;

private:
  PAL::RWLockHandle lock_;
};

}  // namespace Network
