#pragma once
// The engine's random generator: 15-bit results (0 to 32767), seed 1, the
// same sequence on every run.

#include <cstdint>

namespace Core {

constexpr int kRandMax = 32767;
int Rand();
void SeedRand(std::uint32_t seed);
// The generator's whole state: SeedRand of it continues the sequence from
// here, which is how a saved game carries it.
std::uint32_t GetRandState();

}  // namespace Core
