// The replaced global new and delete: every allocation of the program takes
// the allocator mutex and passes the tracking hook. Compiled into each
// executable that links the engine (see core/CMakeLists.txt).
//
// A ThreadSanitizer build (HALVEX_STANDARD_GLOBAL_NEW) keeps the standard
// operators: the sanitizer runtime defines them itself and has to see every
// allocation. Only the engine's tagged forms are defined there, untracked.
#include <cstdlib>
#include <new>

#include "core/Core_Memory.h"

#ifdef HALVEX_STANDARD_GLOBAL_NEW

void* operator new(std::size_t size, const char*, int) { return ::operator new(size); }
void* operator new[](std::size_t size, const char*, int) { return ::operator new[](size); }
void operator delete(void* block, const char*, int) noexcept { ::operator delete(block); }
void operator delete[](void* block, const char*, int) noexcept { ::operator delete[](block); }

#else

namespace {

void* AllocateTracked(std::size_t size, bool array, const char* file, int line) {
  Core::AllocatorLock lock;
  void* block = std::malloc(size ? size : 1);
  if (!block) throw std::bad_alloc();
  Core::TrackAllocate(block, array, size, file, line);
  return block;
}

void ReleaseTracked(void* block, bool array) noexcept {
  Core::AllocatorLock lock;
  if (!block) return;
  Core::TrackRelease(block, array);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return AllocateTracked(size, false, "unknown", -1); }
void* operator new[](std::size_t size) { return AllocateTracked(size, true, "unknown", -1); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return AllocateTracked(size, false, "unknown", -1);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return AllocateTracked(size, true, "unknown", -1);
  } catch (...) {
    return nullptr;
  }
}
void* operator new(std::size_t size, const char* file, int line) { return AllocateTracked(size, false, file, line); }
void* operator new[](std::size_t size, const char* file, int line) { return AllocateTracked(size, true, file, line); }

void operator delete(void* block) noexcept { ReleaseTracked(block, false); }
void operator delete[](void* block) noexcept { ReleaseTracked(block, true); }
void operator delete(void* block, std::size_t) noexcept { ReleaseTracked(block, false); }
void operator delete[](void* block, std::size_t) noexcept { ReleaseTracked(block, true); }
void operator delete(void* block, const std::nothrow_t&) noexcept { ReleaseTracked(block, false); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { ReleaseTracked(block, true); }
void operator delete(void* block, const char*, int) noexcept { ReleaseTracked(block, false); }
void operator delete[](void* block, const char*, int) noexcept { ReleaseTracked(block, true); }

#endif  // HALVEX_STANDARD_GLOBAL_NEW
