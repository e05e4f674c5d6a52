// One physics frame (velocity step, contact callback, post-collision solve)
// with 150 iterations, for pyramids of 10, 50 and 200 boxes in contact. The
// pyramid first settles for a second so that the contact lists have their
// steady size.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "core/Core_Initializer.h"
#include "tests/physics2d/BoxSceneSupport.h"

namespace {

Core::Initializer& Core() {
  static Core::Initializer core;
  return core;
}

double Minimum(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

void SettledPyramid(PhysicsTest::BoxScene& scene, int boxes) {
  scene.AddPyramid(boxes);
  for (int frame = 0; frame < 60; ++frame) scene.Frame();
}

void BM_PhysicsFrame(benchmark::State& state) {
  Core();
  PhysicsTest::BoxScene scene;
  SettledPyramid(scene, static_cast<int>(state.range(0)));
  for (auto _ : state) scene.Frame();
  state.counters["contacts"] = static_cast<double>(scene.Engine().GetContacts().size());
}

// The velocity step alone, with the contacts the last frame left.
void BM_PhysicsUpdate(benchmark::State& state) {
  Core();
  PhysicsTest::BoxScene scene;
  SettledPyramid(scene, static_cast<int>(state.range(0)));
  for (auto _ : state) scene.Engine().Update(PhysicsTest::BoxScene::kFrame);
  state.counters["rows"] = static_cast<double>(scene.Engine().GetSolver().GetRowCount());
}

}  // namespace

BENCHMARK(BM_PhysicsFrame)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ComputeStatistics("min", Minimum)->ReportAggregatesOnly(true);
BENCHMARK(BM_PhysicsUpdate)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ComputeStatistics("min", Minimum)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
