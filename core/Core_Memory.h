#pragma once
// The engine's tracking allocator and its per-size memory pool.
//
// Every allocation goes through one process-wide mutex (the allocator mutex,
// published by Core start-up). Objects of the Core::Object family and the
// engine's strings and containers take their blocks from MemoryPool: one free
// list per exact byte size below 4096, refilled 256 blocks at a time.
//
// In front of the pool's lock each thread keeps a small cache of free blocks
// per size class: a pool allocation or release that the cache can serve takes
// no lock. Caches move blocks to and from the pool in batches under the
// allocator mutex, and a thread that exits gives its cached blocks back. A
// block may be released on any thread: blocks of one size class are
// interchangeable. While a tracking hook is installed every pool allocation
// and release still reaches it, under the allocator mutex.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

#include "pal/PAL_ThreadManager.h"

namespace Core {

// The published allocator mutex; null before start-up and after shutdown,
// when the operators run without locking.
PAL::MutexHandle GetAllocatorMutex();
void SetAllocatorMutex(PAL::MutexHandle mutex);

// RAII lock on the allocator mutex (a no-op while none is published).
// A thread that already holds it goes on without locking again: a signal
// handler that allocates (libFuzzer's timeout alarm, a crash report) may
// interrupt its thread in the middle of an allocation, and must not wait
// for a lock that only the thread it interrupted can release.
class AllocatorLock {
public:
  AllocatorLock();
  ~AllocatorLock();
  AllocatorLock(const AllocatorLock&) = delete;
  AllocatorLock& operator=(const AllocatorLock&) = delete;

private:
  PAL::MutexHandle mutex_;
};

// The tracking hook: told of every allocation and release. It records
// nothing by default; tests install a counting hook. It runs under the
// allocator mutex and must not allocate.
struct TrackingHook {
  virtual ~TrackingHook() = default;
  virtual void OnAllocate(void* block, bool array, std::size_t size, const char* file, int line) = 0;
  virtual void OnRelease(void* block, bool array) = 0;
};
void SetTrackingHook(TrackingHook* hook);  // null restores the empty hook
void TrackAllocate(void* block, bool array, std::size_t size, const char* file, int line);
void TrackRelease(void* block, bool array);

class MemoryPool {
public:
  static constexpr std::size_t kSizeClasses = 4096;
  static constexpr std::uint32_t kBlocksPerChunk = 256;
  // A free block holds the link to the next free block, so blocks are at
  // least pointer-sized.
  static constexpr std::size_t kMinimumBlock = sizeof(void*);

  static MemoryPool* GetInstance();  // null once the pool has been destroyed
  static void DestroyInstance();

  // Sizes of 4096 and more come from malloc. Blocks are not rounded up:
  // each distinct size has a class of its own. Not locked: callers hold the
  // allocator mutex (the locked entry points are PoolAllocate/PoolFree).
  void* Allocate(std::size_t size);
  void Free(void* block, std::size_t size);

  // Batch moves for the per-thread caches (size below kSizeClasses; not
  // locked either). TakeChain unlinks up to count free blocks, refilling the
  // class when it is empty, and returns them linked through their first
  // pointer-sized bytes, the last link null; taken says how many (0 when out
  // of memory). GiveChain puts back a chain in that form, head to tail.
  void* TakeChain(std::size_t size, std::uint32_t count, std::uint32_t& taken);
  void GiveChain(std::size_t size, void* head, void* tail);

  // Introspection for tests.
  std::size_t ChunkCount(std::size_t size) const;

private:
  struct Chunk {
    unsigned char* memory;
    Chunk* next;
  };
  struct SizeClass {
    Chunk* chunks;
    void* freeList;
    std::size_t blockSize;
    std::uint32_t blocksPerChunk;
  };

  MemoryPool();
  ~MemoryPool();
  static MemoryPool* CreateInstance();
  // The class of a size, created on first use, with at least one free block;
  // null when out of memory.
  SizeClass* ClassWithFreeBlock(std::size_t size);

  SizeClass* classes_[kSizeClasses];
};

// Pool allocation through the calling thread's cache (the allocator mutex
// is taken only to move blocks between the cache and the pool, and to tell
// an installed tracking hook). After the pool has been destroyed at exit,
// small frees are ignored and allocations use malloc.
void* PoolAllocate(std::size_t size);
void PoolFree(void* block, std::size_t size);
// The same with the call site given to the tracking hook; null when out of
// memory.
void* PoolAllocate(std::size_t size, const char* file, int line);

template <class T>
class PoolAllocator {
public:
  using value_type = T;
  PoolAllocator() noexcept = default;
  template <class U>
  PoolAllocator(const PoolAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    void* p = PoolAllocate(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept { PoolFree(p, n * sizeof(T)); }

  template <class U>
  bool operator==(const PoolAllocator<U>&) const noexcept { return true; }
};

}  // namespace Core

// File-and-line forms of the global operators (the tracking new).
void* operator new(std::size_t size, const char* file, int line);
void* operator new[](std::size_t size, const char* file, int line);
void operator delete(void* block, const char* file, int line) noexcept;
void operator delete[](void* block, const char* file, int line) noexcept;

// The tracking new with the call site.
#define HVX_NEW new (__FILE__, __LINE__)
