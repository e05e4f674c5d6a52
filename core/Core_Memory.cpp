#include "core/Core_Memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define HVX_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HVX_ASAN 1
#endif
#endif

#ifdef HVX_ASAN
#include <sanitizer/asan_interface.h>
// Free pool blocks are poisoned so that a use after free inside the pool is
// caught like one on the heap.
#define HVX_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define HVX_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define HVX_POISON(p, n) ((void)(p), (void)(n))
#define HVX_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace Core {
namespace {

std::atomic<PAL::MutexHandle> g_allocatorMutex{nullptr};

// Null means the empty hook. A plain pointer is constant-initialised, so the
// operators may run before any constructor and after every destructor of
// the program's static objects.
std::atomic<TrackingHook*> g_hook{nullptr};

MemoryPool* g_pool = nullptr;
bool g_poolDestroyed = false;

}  // namespace

PAL::MutexHandle GetAllocatorMutex() { return g_allocatorMutex.load(std::memory_order_acquire); }
void SetAllocatorMutex(PAL::MutexHandle mutex) { g_allocatorMutex.store(mutex, std::memory_order_release); }

AllocatorLock::AllocatorLock() : mutex_(GetAllocatorMutex()) {
  if (mutex_) PAL::ThreadManager::LockMutex(mutex_);
}
AllocatorLock::~AllocatorLock() {
  if (mutex_) PAL::ThreadManager::UnlockMutex(mutex_);
}

void SetTrackingHook(TrackingHook* hook) { g_hook.store(hook); }
void TrackAllocate(void* block, bool array, std::size_t size, const char* file, int line) {
  if (TrackingHook* hook = g_hook.load(std::memory_order_relaxed)) hook->OnAllocate(block, array, size, file, line);
}
void TrackRelease(void* block, bool array) {
  if (TrackingHook* hook = g_hook.load(std::memory_order_relaxed)) hook->OnRelease(block, array);
}

MemoryPool::MemoryPool() { std::memset(classes_, 0, sizeof(classes_)); }

MemoryPool::~MemoryPool() {
  for (SizeClass*& sizeClass : classes_) {
    if (!sizeClass) continue;
    for (Chunk* chunk = sizeClass->chunks; chunk;) {
      Chunk* next = chunk->next;
      HVX_UNPOISON(chunk->memory, sizeClass->blockSize * sizeClass->blocksPerChunk);
      std::free(chunk->memory);
      std::free(chunk);
      chunk = next;
    }
    std::free(sizeClass);
    sizeClass = nullptr;
  }
}

MemoryPool* MemoryPool::CreateInstance() {
  void* storage = std::malloc(sizeof(MemoryPool));
  if (!storage) return nullptr;
  MemoryPool* pool = new (storage) MemoryPool();
  std::atexit(&MemoryPool::DestroyInstance);
  return pool;
}

MemoryPool* MemoryPool::GetInstance() {
  if (!g_pool && !g_poolDestroyed) g_pool = CreateInstance();
  return g_pool;
}

void MemoryPool::DestroyInstance() {
  AllocatorLock lock;
  if (!g_pool) return;
  g_pool->~MemoryPool();
  std::free(g_pool);
  g_pool = nullptr;
  g_poolDestroyed = true;
}

void* MemoryPool::Allocate(std::size_t size) {
  if (size >= kSizeClasses) return std::malloc(size);
  SizeClass*& sizeClass = classes_[size];
  if (!sizeClass) {
    sizeClass = static_cast<SizeClass*>(std::malloc(sizeof(SizeClass)));
    if (!sizeClass) return nullptr;
    sizeClass->chunks = nullptr;
    sizeClass->freeList = nullptr;
    sizeClass->blockSize = size < kMinimumBlock ? kMinimumBlock : size;
    sizeClass->blocksPerChunk = kBlocksPerChunk;
  }
  if (!sizeClass->freeList) {
    Chunk* chunk = static_cast<Chunk*>(std::malloc(sizeof(Chunk)));
    if (!chunk) return nullptr;
    const std::size_t bytes = sizeClass->blockSize * sizeClass->blocksPerChunk;
    chunk->memory = static_cast<unsigned char*>(std::malloc(bytes));
    if (!chunk->memory) {
      std::free(chunk);
      return nullptr;
    }
    chunk->next = sizeClass->chunks;
    sizeClass->chunks = chunk;
    // Thread the blocks in address order.
    for (std::uint32_t i = 0; i < sizeClass->blocksPerChunk; ++i) {
      unsigned char* block = chunk->memory + i * sizeClass->blockSize;
      void* next = (i + 1 < sizeClass->blocksPerChunk) ? block + sizeClass->blockSize : nullptr;
      std::memcpy(block, &next, sizeof(void*));
    }
    HVX_POISON(chunk->memory, bytes);
    sizeClass->freeList = chunk->memory;
  }
  void* block = sizeClass->freeList;
  HVX_UNPOISON(block, sizeClass->blockSize);
  void* next;
  std::memcpy(&next, block, sizeof(void*));
  sizeClass->freeList = next;
  return block;
}

void MemoryPool::Free(void* block, std::size_t size) {
  if (!block) return;
  if (size >= kSizeClasses) {
    std::free(block);
    return;
  }
  SizeClass* sizeClass = classes_[size];
  if (!sizeClass) return;  // not from this pool: nothing sensible to do
  std::memcpy(block, &sizeClass->freeList, sizeof(void*));
  HVX_POISON(block, sizeClass->blockSize);
  sizeClass->freeList = block;
}

std::size_t MemoryPool::ChunkCount(std::size_t size) const {
  if (size >= kSizeClasses || !classes_[size]) return 0;
  std::size_t count = 0;
  for (Chunk* chunk = classes_[size]->chunks; chunk; chunk = chunk->next) ++count;
  return count;
}

void* PoolAllocate(std::size_t size) {
  AllocatorLock lock;
  MemoryPool* pool = MemoryPool::GetInstance();
  // After the pool is gone (process exit) the heap serves everything.
  void* block = pool ? pool->Allocate(size) : std::malloc(size < 1 ? 1 : size);
  if (block) TrackAllocate(block, false, size, "unknown", -1);
  return block;
}

void PoolFree(void* block, std::size_t size) {
  AllocatorLock lock;
  if (!block) return;
  TrackRelease(block, false);
  MemoryPool* pool = MemoryPool::GetInstance();
  if (pool) {
    pool->Free(block, size);
  } else if (size >= MemoryPool::kSizeClasses) {
    std::free(block);
  }
  // A small block released after the pool was destroyed at exit: its chunk
  // is already gone (or it came from malloc); leaving it is harmless.
}

}  // namespace Core
