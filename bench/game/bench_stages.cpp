// Every stage in the running game (run it under Xvfb, sound on OpenAL's
// null output): the level switch into it from the menu, and its frames with
// the player standing idle; the argument is the stage's level index. Each is
// measured beside a baseline in the same process: the same level laid out
// without its content.
//
// Counters, in milliseconds: switch_median (request to the end of the new
// level's start, kLevelSwitch to kSwitchEnd); update_median and update_p95
// over 600 frames (input to the scene graph, everything before the frame is
// drawn).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "halvex/Halvex_Game.h"
#include "tests/game/GameDriverSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using Halvex::FrameStage;

constexpr std::uint32_t kMenu = 0;
constexpr int kFrames = 600;

class Probe : public Halvex::FrameProbe {
public:
  void OnStage(FrameStage stage) override { at[static_cast<std::size_t>(stage)] = Clock::now(); }
  double Ms(FrameStage from, FrameStage to) const {
    return std::chrono::duration<double, std::milli>(at[static_cast<std::size_t>(to)] -
                                                     at[static_cast<std::size_t>(from)])
        .count();
  }
  std::array<Clock::time_point, 64> at{};
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(i, values.size() - 1)];
}

using MakeGame = std::function<Core::SmartPtr<Brenlow::MyGame>()>;

MakeGame WithContent() { return &Brenlow::MakeApplication; }
MakeGame WithoutContent() { return &GameTest::MakeGameWithEmptyStages; }

void Switch(benchmark::State& state, const MakeGame& make) {
  const auto stage = static_cast<std::uint32_t>(state.range(0));
  GameTest::GameDriver driver(std::string(GameTest::kWindowedOptions), make);
  driver.FirstUpdate();
  Probe probe;
  Halvex::Game::SetFrameProbe(&probe);
  std::vector<double> ms;
  for (auto _ : state) {
    driver.Game().GoToLevel(kMenu);
    driver.Frame();
    driver.Game().GoToLevel(stage);
    driver.Frame();
    const double switchMs = probe.Ms(FrameStage::kLevelSwitch, FrameStage::kSwitchEnd);
    ms.push_back(switchMs);
    state.SetIterationTime(switchMs / 1000.0);
  }
  Halvex::Game::SetFrameProbe(nullptr);
  state.counters["switch_median"] = Percentile(ms, 0.5);
}

void Frames(benchmark::State& state, const MakeGame& make) {
  const auto stage = static_cast<std::uint32_t>(state.range(0));
  GameTest::GameDriver driver(std::string(GameTest::kWindowedOptions), make);
  driver.FirstUpdate();
  driver.Game().GoToLevel(stage);
  driver.Frame();
  driver.Frame();
  Probe probe;
  Halvex::Game::SetFrameProbe(&probe);
  std::vector<double> ms;
  for (auto _ : state) {
    double total = 0;
    for (int f = 0; f < kFrames; ++f) {
      driver.Frame();
      const double update = probe.Ms(FrameStage::kInput, FrameStage::kClearBackBuffer);
      ms.push_back(update);
      total += update;
    }
    state.SetIterationTime(total / 1000.0);
  }
  Halvex::Game::SetFrameProbe(nullptr);
  state.counters["update_median"] = Percentile(ms, 0.5);
  state.counters["update_p95"] = Percentile(ms, 0.95);
}

// The level indices of the eight stages (the menu is 0, the screens
// between the worlds 4 and 8).
void Stages(benchmark::internal::Benchmark* b) {
  for (int stage : {1, 2, 3, 5, 6, 7, 9, 10}) b->Arg(stage);
}

void BM_SwitchIntoStage(benchmark::State& state) { Switch(state, WithContent()); }
BENCHMARK(BM_SwitchIntoStage)->Apply(Stages)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_SwitchIntoEmptyLayout(benchmark::State& state) { Switch(state, WithoutContent()); }
BENCHMARK(BM_SwitchIntoEmptyLayout)->Apply(Stages)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_StageIdleFrames(benchmark::State& state) { Frames(state, WithContent()); }
BENCHMARK(BM_StageIdleFrames)->Apply(Stages)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EmptyLayoutFrames(benchmark::State& state) { Frames(state, WithoutContent()); }
BENCHMARK(BM_EmptyLayoutFrames)->Apply(Stages)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
