#include "core/Core_Initializer.h"

#include "core/Core_Memory.h"
#include "core/Core_Time.h"
#include "pal/PAL_ThreadManager.h"

namespace Core {
namespace {
std::uint32_t g_startupCount = 0;
}

std::uint32_t GetStartupCount() { return g_startupCount; }

Initializer::Initializer() {
  if (g_startupCount++ != 0) return;
  SetAllocatorMutex(PAL::GetGlobalThreadManager().CreateMutex(PTHREAD_MUTEX_NORMAL));
  // The monotonic clock is always present here; the multimedia fallback of
  // other systems is never needed.
  usesPerformanceCounter = true;
}

Initializer::~Initializer() {
  if (g_startupCount == 0 || --g_startupCount != 0) return;
  PAL::MutexHandle mutex = GetAllocatorMutex();
  if (!mutex) return;
  PAL::ThreadManager::LockMutex(mutex);
  SetAllocatorMutex(nullptr);
  PAL::ThreadManager::UnlockMutex(mutex);
  PAL::GetGlobalThreadManager().DestroyMutex(mutex);
}

}  // namespace Core
