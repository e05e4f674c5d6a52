#include "core/Core_Random.h"

#include <atomic>

namespace Core {
namespace {
std::atomic<std::uint32_t> g_seed{1};
}

int Rand() {
  // The classic 15-bit linear congruential generator, seed 1: every run
  // draws the same sequence.
  std::uint32_t seed = g_seed.load(std::memory_order_relaxed);
  seed = seed * 214013u + 2531011u;
  g_seed.store(seed, std::memory_order_relaxed);
  return static_cast<int>((seed >> 16) & 0x7FFFu);
}

void SeedRand(std::uint32_t seed) { g_seed.store(seed, std::memory_order_relaxed); }

std::uint32_t GetRandState() { return g_seed.load(std::memory_order_relaxed); }

}  // namespace Core
