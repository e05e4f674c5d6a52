// The main of the benchmark programs that need no setup of their own: the
// engine core started around every benchmark. A program that defines its own
// main keeps it (the linker takes this one from the archive only when main is
// still missing).
#include <benchmark/benchmark.h>

#include "core/Core_Initializer.h"

int main(int argc, char** argv) {
  Core::Initializer core;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
