#pragma once
// Deadlines of socket waits. These bound how long a call may block on a
// peer, so they follow the real monotonic clock, not the engine's clock
// that tests may replace.

#include <time.h>

namespace Network {

inline long long NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace Network
