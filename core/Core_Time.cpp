/*
 * Reads milliseconds through a replaceable clock function and times intervals as differences
 * between two readings.
 */
#include "core/Core_Time.h"

#include <atomic>
#include <ctime>

namespace Core {
namespace {
std::atomic<ClockFunction> g_clock{&GetMonotonicTime};
}

double GetMonotonicTime() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // For example, 2 s and 500000000 ns give 2000.0 + 500.0 = 2500.0.
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

double GetTime() { return g_clock.load(std::memory_order_relaxed)(); }

void SetClock(ClockFunction clock) { g_clock.store(clock ? clock : &GetMonotonicTime, std::memory_order_relaxed); }

void Timer::Start() {
  if (running) return;
  running = true;
  // Keeping the old start means the time spent paused counts as elapsed too.
  if (paused) {
    paused = false;
  } else {
    start = GetTime();
  }
}

void Timer::Reset() {
  running = false;
  paused = false;
  start = 0.0;
  stop = 0.0;
}

double Timer::GetElapsedTime() const { return running ? GetTime() - start : stop - start; }

}  // namespace Core
