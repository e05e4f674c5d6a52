#pragma once
// Counted engine start-up and shutdown: only the first of nested start-ups
// acts, and only the last shutdown.

#include <cstdint>

namespace Core {

class Initializer {
public:
  Initializer();
  ~Initializer();
  Initializer(const Initializer&) = delete;
  Initializer& operator=(const Initializer&) = delete;

  bool usesPerformanceCounter = false;
};

std::uint32_t GetStartupCount();

}  // namespace Core
