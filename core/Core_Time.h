#pragma once
// The millisecond clock and the stopwatch.

#include <cstdint>

namespace Core {

using ClockFunction = double (*)();

// Current time in milliseconds through the selected clock; only differences
// are meaningful.
double GetTime();
// CLOCK_MONOTONIC in milliseconds.
double GetMonotonicTime();
// Replaces the clock (tests use a fake one); null restores the monotonic clock.
void SetClock(ClockFunction clock);

class Timer {
public:
  void Start();
  void Reset();
  double GetElapsedTime() const;
  bool IsRunning() const { return running; }

  double start = 0.0;
  double stop = 0.0;
  bool running = false;
  bool paused = false;  // a later Start continues from the old start time
};

}  // namespace Core
