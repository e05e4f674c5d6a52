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
std::atomic<bool> g_poolGone{false};  // g_poolDestroyed, readable without the lock

// Blocks of one class sit a whole number of pointers apart: every block is
// aligned for a pointer, and two blocks never share the 8-byte granule the
// address sanitizer poisons by, so threads freeing neighbouring blocks never
// touch the same shadow byte.
std::size_t StrideOf(std::size_t size) {
  const std::size_t rounded = (size + alignof(void*) - 1) & ~(alignof(void*) - 1);
  return rounded < MemoryPool::kMinimumBlock ? MemoryPool::kMinimumBlock : rounded;
}

}  // namespace

PAL::MutexHandle GetAllocatorMutex() { return g_allocatorMutex.load(std::memory_order_acquire); }
void SetAllocatorMutex(PAL::MutexHandle mutex) { g_allocatorMutex.store(mutex, std::memory_order_release); }

namespace {
// How many allocator locks this thread is inside. It is counted before the
// mutex is taken and after it is released, so a signal handler that runs
// on this thread at any point in between sees the lock as held and never
// waits for it: at worst, in the instant on either side of the mutex call,
// the handler's allocation runs without the mutex, which malloc itself
// tolerates. Static thread storage of the executable: reading it from a
// signal handler is safe.
thread_local int t_allocatorLockDepth = 0;
}  // namespace

AllocatorLock::AllocatorLock() : mutex_(nullptr) {
  const int depth = t_allocatorLockDepth++;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (depth != 0) return;
  mutex_ = GetAllocatorMutex();
  if (mutex_) PAL::ThreadManager::LockMutex(mutex_);
}
AllocatorLock::~AllocatorLock() {
  if (mutex_) PAL::ThreadManager::UnlockMutex(mutex_);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  --t_allocatorLockDepth;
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
  g_poolGone.store(true, std::memory_order_relaxed);
}

MemoryPool::SizeClass* MemoryPool::ClassWithFreeBlock(std::size_t size) {
  SizeClass*& sizeClass = classes_[size];
  if (!sizeClass) {
    sizeClass = static_cast<SizeClass*>(std::malloc(sizeof(SizeClass)));
    if (!sizeClass) return nullptr;
    sizeClass->chunks = nullptr;
    sizeClass->freeList = nullptr;
    sizeClass->blockSize = StrideOf(size);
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
  return sizeClass;
}

void* MemoryPool::Allocate(std::size_t size) {
  if (size >= kSizeClasses) return std::malloc(size);
  SizeClass* sizeClass = ClassWithFreeBlock(size);
  if (!sizeClass) return nullptr;
  void* block = sizeClass->freeList;
  HVX_UNPOISON(block, sizeClass->blockSize);
  void* next;
  std::memcpy(&next, block, sizeof(void*));
  sizeClass->freeList = next;
  return block;
}

namespace {
// Links of free (poisoned) blocks: the whole block is unpoisoned around the
// access, as the pool does when it hands a block out or takes it back.
void* NextOf(void* block, std::size_t blockSize) {
  HVX_UNPOISON(block, blockSize);
  void* next;
  std::memcpy(&next, block, sizeof(void*));
  HVX_POISON(block, blockSize);
  return next;
}
void SetNextOf(void* block, void* next, std::size_t blockSize) {
  HVX_UNPOISON(block, blockSize);
  std::memcpy(block, &next, sizeof(void*));
  HVX_POISON(block, blockSize);
}
}  // namespace

void* MemoryPool::TakeChain(std::size_t size, std::uint32_t count, std::uint32_t& taken) {
  taken = 0;
  if (size >= kSizeClasses || count == 0) return nullptr;
  SizeClass* sizeClass = ClassWithFreeBlock(size);
  if (!sizeClass) return nullptr;
  void* head = sizeClass->freeList;
  void* last = head;
  taken = 1;
  void* next = NextOf(last, sizeClass->blockSize);
  while (taken < count && next) {
    last = next;
    ++taken;
    next = NextOf(last, sizeClass->blockSize);
  }
  sizeClass->freeList = next;
  SetNextOf(last, nullptr, sizeClass->blockSize);
  return head;
}

void MemoryPool::GiveChain(std::size_t size, void* head, void* tail) {
  if (!head || size >= kSizeClasses) return;
  SizeClass* sizeClass = classes_[size];
  if (!sizeClass) return;  // not from this pool: nothing sensible to do
  SetNextOf(tail, sizeClass->freeList, sizeClass->blockSize);
  sizeClass->freeList = head;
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

// ---- Per-thread caches ------------------------------------------------------

namespace {

std::size_t BlockSizeOf(std::size_t size) { return StrideOf(size); }

// Blocks moved per trip to the pool: about 8 KiB worth, between 4 and 64.
// A cache holds at most twice that before it gives a batch back, so a
// thread that only frees (blocks allocated elsewhere) keeps a bounded number.
std::uint32_t BatchOf(std::size_t blockSize) {
  const std::size_t blocks = 8192 / blockSize;
  return static_cast<std::uint32_t>(blocks < 4 ? 4 : blocks > 64 ? 64 : blocks);
}

struct ThreadCache {
  void* heads[MemoryPool::kSizeClasses];
  std::uint32_t counts[MemoryPool::kSizeClasses];
};

// Plain pointers, so the fast paths need no initialisation guard; the
// retirer's destructor hands the cache back when the thread ends.
thread_local ThreadCache* t_cache = nullptr;
thread_local bool t_cacheRetired = false;

void RetireThreadCache();

struct CacheRetirer {
  ~CacheRetirer() { RetireThreadCache(); }
  bool armed = false;
};
thread_local CacheRetirer t_retirer;

// Gives every cached block back to the pool; later pool calls of this
// thread (destructors that run after this one) take the locked path.
void RetireThreadCache() {
  ThreadCache* cache = t_cache;
  t_cache = nullptr;
  t_cacheRetired = true;
  if (!cache) return;
  {
    AllocatorLock lock;
    if (MemoryPool* pool = g_poolDestroyed ? nullptr : g_pool) {
      for (std::size_t size = 0; size < MemoryPool::kSizeClasses; ++size) {
        void* head = cache->heads[size];
        if (!head) continue;
        const std::size_t blockSize = BlockSizeOf(size);
        void* tail = head;
        for (void* next = NextOf(tail, blockSize); next; next = NextOf(tail, blockSize)) tail = next;
        pool->GiveChain(size, head, tail);
      }
    }
  }
  std::free(cache);
}

// The calling thread's cache, created on first use; null once the thread
// has retired it or when out of memory.
ThreadCache* CacheOfThisThread() {
  if (t_cache || t_cacheRetired) return t_cache;
  auto* cache = static_cast<ThreadCache*>(std::calloc(1, sizeof(ThreadCache)));
  if (!cache) return nullptr;
  t_retirer.armed = true;  // registers the destructor for this thread
  t_cache = cache;
  return cache;
}

void* LockedAllocate(std::size_t size) {
  AllocatorLock lock;
  MemoryPool* pool = MemoryPool::GetInstance();
  // After the pool is gone (process exit) the heap serves everything.
  return pool ? pool->Allocate(size) : std::malloc(size < 1 ? 1 : size);
}

void LockedFree(void* block, std::size_t size) {
  AllocatorLock lock;
  MemoryPool* pool = MemoryPool::GetInstance();
  if (pool) pool->Free(block, size);
  // A small block released after the pool was destroyed at exit: its chunk
  // is already gone (or it came from malloc); leaving it is harmless.
}

[[gnu::noinline]] void* RefillAndAllocate(std::size_t size) {
  ThreadCache* cache = CacheOfThisThread();
  if (!cache) return LockedAllocate(size);
  void* head;
  std::uint32_t taken;
  {
    AllocatorLock lock;
    MemoryPool* pool = MemoryPool::GetInstance();
    if (!pool) return std::malloc(size < 1 ? 1 : size);
    head = pool->TakeChain(size, BatchOf(BlockSizeOf(size)), taken);
  }
  if (!head) return nullptr;
  const std::size_t blockSize = BlockSizeOf(size);
  HVX_UNPOISON(head, blockSize);
  void* next;
  std::memcpy(&next, head, sizeof(void*));
  cache->heads[size] = next;
  cache->counts[size] = taken - 1;
  return head;
}

// The cache of this size went over its bound: the batch at its head goes
// back to the pool.
[[gnu::noinline]] void Spill(ThreadCache* cache, std::size_t size) {
  const std::size_t blockSize = BlockSizeOf(size);
  const std::uint32_t batch = BatchOf(blockSize);
  void* head = cache->heads[size];
  void* tail = head;
  for (std::uint32_t i = 1; i < batch; ++i) tail = NextOf(tail, blockSize);
  cache->heads[size] = NextOf(tail, blockSize);
  cache->counts[size] -= batch;
  AllocatorLock lock;
  if (MemoryPool* pool = g_poolDestroyed ? nullptr : g_pool) pool->GiveChain(size, head, tail);
}

void* CachedAllocate(std::size_t size) {
  if (size >= MemoryPool::kSizeClasses) return std::malloc(size);
  ThreadCache* cache = t_cache;
  if (cache && cache->counts[size] != 0 && !g_poolGone.load(std::memory_order_relaxed)) {
    void* block = cache->heads[size];
    HVX_UNPOISON(block, BlockSizeOf(size));
    void* next;
    std::memcpy(&next, block, sizeof(void*));
    cache->heads[size] = next;
    --cache->counts[size];
    return block;
  }
  if (t_cacheRetired || g_poolGone.load(std::memory_order_relaxed)) return LockedAllocate(size);
  return RefillAndAllocate(size);
}

void CachedFree(void* block, std::size_t size) {
  if (size >= MemoryPool::kSizeClasses) {
    std::free(block);
    return;
  }
  ThreadCache* cache = t_cache;
  if (!cache && !g_poolGone.load(std::memory_order_relaxed)) cache = CacheOfThisThread();
  if (!cache || g_poolGone.load(std::memory_order_relaxed)) {
    LockedFree(block, size);
    return;
  }
  std::memcpy(block, &cache->heads[size], sizeof(void*));
  HVX_POISON(block, BlockSizeOf(size));
  cache->heads[size] = block;
  if (++cache->counts[size] > 2 * BatchOf(BlockSizeOf(size))) Spill(cache, size);
}

bool HookInstalled() { return g_hook.load(std::memory_order_acquire) != nullptr; }

}  // namespace

void* PoolAllocate(std::size_t size) { return PoolAllocate(size, "unknown", -1); }

void* PoolAllocate(std::size_t size, const char* file, int line) {
  void* block = CachedAllocate(size);
  if (block && HookInstalled()) {
    AllocatorLock lock;
    TrackAllocate(block, false, size, file, line);
  }
  return block;
}

void PoolFree(void* block, std::size_t size) {
  if (!block) return;
  // Told before the block can be handed out again, by this thread or (once
  // the cache gives it back) another.
  if (HookInstalled()) {
    AllocatorLock lock;
    TrackRelease(block, false);
  }
  CachedFree(block, size);
}

}  // namespace Core
