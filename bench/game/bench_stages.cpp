// Every stage in the running game (run it under Xvfb, sound on OpenAL's
// null output); the argument is the stage's level index. Each is measured
// beside a baseline in the same process: the same level laid out without
// its content.
//
// Counters, in milliseconds:
// - BM_SwitchIntoStage (warm): switch_median, from the request to the end
//   of the new level's start (kLevelSwitch to kSwitchEnd), menu to stage
//   again and again in one game.
// - BM_SwitchIntoStageCold: switch_median of the first switch into the
//   stage of a freshly made game (its pictures, sounds and collision files
//   not yet loaded by it; the system's file cache is warm all the same).
// - BM_StageIdleFrames: update_median, update_p95 and update_p99 over 600
//   frames with the player standing idle. The update is everything before
//   the frame is drawn (input to the scene graph, kInput to
//   kClearBackBuffer): no GL call is in it. frame_median and frame_p99 are
//   the whole frames, as in BM_StagePlayFrames.
// - BM_StagePlayFrames: the same over 600 frames of scripted play through
//   injected keys and mouse (walk both ways, jump, pick each colour, shoot,
//   reclaim), and frame_median and frame_p99: the whole frame, drawing and
//   the buffer swap included, on Xvfb's software GL (indicative only).
//   A frame that carried out a level switch (the player died and the
//   stage restarted) is left out of the figures and counted in restarts.
//   slow_frames counts the frames over 16.7 ms.
// - BM_StagePlayFramesNoFill: BM_StagePlayFrames with no pixel filled (GL
//   calls made, rasterizing discarded). Xvfb's software GL fills every
//   pixel on the CPU and leaves the caches cold for the next update, which
//   a GPU does not; this is the update as a hardware-drawn game sees it.
// - Beside the update of all three: the medians of its steps, objects_median
//   (input, HUD and the level's objects), physics_median, collision_median
//   (the collision pass and the game's post-collision hook),
//   contacts_median (contacts made and solved) and nodes_median (network,
//   transformations, scene graph).
//
// Run with taskset on two quiet cores and repeat: the machine is shared.
//
// With HALVEX_BENCH_FRAME_LOG naming a file, the frame benchmarks append a
// line per frame to it: the benchmark, the stage, the frame, the whole
// frame and its parts in milliseconds (update, clear, viewports, HUD, and
// the rest: the buffer swap and the driver's own steps), the minor and
// major page faults and the voluntary and forced context switches the
// process took in the frame, whether the
// frame switched levels, and when it began (seconds on the monotonic clock,
// to lay the frames beside a system trace such as perf's). The slow frames
// are found there.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>

#include "game/brenlow_PlayRules.h"
#include "halvex/Halvex_Game.h"
#include "pal/PAL_InputSource.h"
#include "tests/game/GameDriverSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
using Halvex::FrameStage;
namespace Key = Brenlow::Key;

constexpr std::uint32_t kMenu = 0;
constexpr int kFrames = 600;

class Probe : public Halvex::FrameProbe {
public:
  void OnStage(FrameStage stage) override {
    at[static_cast<std::size_t>(stage)] = Clock::now();
    if (stage == FrameStage::kSwitchEnd) ++switches;
  }
  double Ms(FrameStage from, FrameStage to) const {
    return std::chrono::duration<double, std::milli>(at[static_cast<std::size_t>(to)] -
                                                     at[static_cast<std::size_t>(from)])
        .count();
  }
  std::array<Clock::time_point, 64> at{};
  int switches = 0;
};

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(i, values.size() - 1)];
}

double Since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr double kFrameBudgetMs = 1000.0 / 60.0;

// The per-frame record HALVEX_BENCH_FRAME_LOG asks for (nothing when unset).
class FrameLog {
public:
  FrameLog(std::string bench, std::uint32_t stage) : bench_(std::move(bench)), stage_(stage) {
    if (const char* path = std::getenv("HALVEX_BENCH_FRAME_LOG")) file_ = std::fopen(path, "a");
  }
  ~FrameLog() {
    if (file_) std::fclose(file_);
  }
  FrameLog(const FrameLog&) = delete;
  FrameLog& operator=(const FrameLog&) = delete;

  void Begin() {
    if (file_) getrusage(RUSAGE_SELF, &before_);
  }
  void End(int frame, Clock::time_point start, double whole, const Probe& probe, bool switched) {
    if (!file_) return;
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    const double update = probe.Ms(FrameStage::kInput, FrameStage::kClearBackBuffer);
    const double clear = probe.Ms(FrameStage::kClearBackBuffer, FrameStage::kRenderViewports);
    const double viewports = probe.Ms(FrameStage::kRenderViewports, FrameStage::kHudRender);
    const double hud = probe.Ms(FrameStage::kHudRender, FrameStage::kFrameEnd);
    std::fprintf(file_, "%s %u %d %.3f %.3f %.3f %.3f %.3f %.3f %ld %ld %ld %ld %d %.6f\n", bench_.c_str(), stage_, frame,
                 whole, update, clear, viewports, hud, whole - update - clear - viewports - hud,
                 after.ru_minflt - before_.ru_minflt, after.ru_majflt - before_.ru_majflt,
                 after.ru_nvcsw - before_.ru_nvcsw,
                 after.ru_nivcsw - before_.ru_nivcsw, switched ? 1 : 0,
                 std::chrono::duration<double>(start.time_since_epoch()).count());
  }

private:
  std::string bench_;
  std::uint32_t stage_;
  std::FILE* file_ = nullptr;
  rusage before_{};
};

using MakeGame = std::function<Core::SmartPtr<Brenlow::MyGame>()>;

MakeGame WithContent() { return &Brenlow::MakeApplication; }
MakeGame WithoutContent() { return &GameTest::MakeGameWithEmptyStages; }

// One frame's input of the scripted play, by frame number within a cycle
// of 240 frames: right for two seconds, left for two, a jump in each, a
// colour picked and a shot aimed ahead every 40 frames (the button held
// for one frame), a reclaim once per cycle. The walk comes back to where
// it began, so the player stays near the start.
void ScriptedInput(GameTest::GameDriver& driver, int frame) {
  const int t = frame % 240;
  const bool right = t < 120;
  driver.input.ReleaseAll();
  driver.Press(right ? Key::kD : Key::kA);
  if (t % 120 >= 30 && t % 120 < 40) driver.Press(Key::kW);
  if (t % 40 == 10) driver.Press(Key::kDigit1 + (t / 40) % 3);
  driver.PointerAt(right ? 800 : 224, 420);
  driver.input.buttons = t % 40 == 20 ? PAL::kMouseLeft : 0u;
  if (t == 200) driver.Press(Key::kR);
}

void Switch(benchmark::State& state, const MakeGame& make) {
  const auto stage = static_cast<std::uint32_t>(state.range(0));
  GameTest::GameDriver driver(std::string(GameTest::kWindowedOptions), make);
  driver.Rasterize(true);  // whole frames, pixels filled as in the game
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

void SwitchCold(benchmark::State& state, const MakeGame& make) {
  const auto stage = static_cast<std::uint32_t>(state.range(0));
  std::vector<double> ms;
  for (auto _ : state) {
    GameTest::GameDriver driver(std::string(GameTest::kWindowedOptions), make);
    driver.Rasterize(true);  // whole frames, pixels filled as in the game
    driver.FirstUpdate();
    Probe probe;
    Halvex::Game::SetFrameProbe(&probe);
    driver.Game().GoToLevel(stage);
    driver.Frame();
    Halvex::Game::SetFrameProbe(nullptr);
    const double switchMs = probe.Ms(FrameStage::kLevelSwitch, FrameStage::kSwitchEnd);
    ms.push_back(switchMs);
    state.SetIterationTime(switchMs / 1000.0);
  }
  state.counters["switch_median"] = Percentile(ms, 0.5);
}

// name heads the benchmark's lines in the per-frame record.
void Frames(benchmark::State& state, const char* name, const MakeGame& make, bool play, bool fill = true) {
  const auto stage = static_cast<std::uint32_t>(state.range(0));
  FrameLog log(name, stage);
  GameTest::GameDriver driver(std::string(GameTest::kWindowedOptions), make);
  driver.Rasterize(fill);  // whole frames, pixels filled as in the game
  driver.FirstUpdate();
  driver.Game().GoToLevel(stage);
  driver.Frame();
  driver.Frame();
  Probe probe;
  Halvex::Game::SetFrameProbe(&probe);
  std::vector<double> update, frame;
  // Where the update goes, by step of the frame.
  struct Step {
    const char* counter;
    FrameStage from, to;
    std::vector<double> ms;
  };
  Step steps[] = {
      {"objects_median", FrameStage::kInput, FrameStage::kPhysics, {}},
      {"physics_median", FrameStage::kPhysics, FrameStage::kCollision, {}},
      {"collision_median", FrameStage::kCollision, FrameStage::kContacts, {}},
      {"contacts_median", FrameStage::kContacts, FrameStage::kNetwork, {}},
      {"nodes_median", FrameStage::kNetwork, FrameStage::kClearBackBuffer, {}},
  };
  int restarts = 0;
  int slow = 0;
  for (auto _ : state) {
    double total = 0;
    for (int f = 0; f < kFrames; ++f) {
      if (play) ScriptedInput(driver, f);
      const int switches = probe.switches;
      log.Begin();
      const Clock::time_point start = Clock::now();
      driver.Frame();
      const double whole = Since(start);
      log.End(f, start, whole, probe, probe.switches != switches);
      if (probe.switches != switches) {
        ++restarts;
        continue;
      }
      const double ms = probe.Ms(FrameStage::kInput, FrameStage::kClearBackBuffer);
      update.push_back(ms);
      frame.push_back(whole);
      if (whole > kFrameBudgetMs) ++slow;
      for (Step& step : steps) step.ms.push_back(probe.Ms(step.from, step.to));
      total += ms;
    }
    state.SetIterationTime(total / 1000.0);
  }
  Halvex::Game::SetFrameProbe(nullptr);
  driver.input.ReleaseAll();
  driver.input.buttons = 0;
  state.counters["update_median"] = Percentile(update, 0.5);
  state.counters["update_p95"] = Percentile(update, 0.95);
  state.counters["update_p99"] = Percentile(update, 0.99);
  for (const Step& step : steps) state.counters[step.counter] = Percentile(step.ms, 0.5);
  state.counters["frame_median"] = Percentile(frame, 0.5);
  state.counters["frame_p99"] = Percentile(frame, 0.99);
  state.counters["slow_frames"] = slow;
  if (play) state.counters["restarts"] = restarts;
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

void BM_SwitchIntoStageCold(benchmark::State& state) { SwitchCold(state, WithContent()); }
BENCHMARK(BM_SwitchIntoStageCold)->Apply(Stages)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_SwitchIntoEmptyLayoutCold(benchmark::State& state) { SwitchCold(state, WithoutContent()); }
BENCHMARK(BM_SwitchIntoEmptyLayoutCold)->Apply(Stages)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_StageIdleFrames(benchmark::State& state) { Frames(state, "BM_StageIdleFrames", WithContent(), false); }
BENCHMARK(BM_StageIdleFrames)->Apply(Stages)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EmptyLayoutFrames(benchmark::State& state) { Frames(state, "BM_EmptyLayoutFrames", WithoutContent(), false); }
BENCHMARK(BM_EmptyLayoutFrames)->Apply(Stages)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StagePlayFrames(benchmark::State& state) { Frames(state, "BM_StagePlayFrames", WithContent(), true); }
BENCHMARK(BM_StagePlayFrames)->Apply(Stages)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_EmptyLayoutPlayFrames(benchmark::State& state) {
  Frames(state, "BM_EmptyLayoutPlayFrames", WithoutContent(), true);
}
BENCHMARK(BM_EmptyLayoutPlayFrames)->Apply(Stages)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_StagePlayFramesNoFill(benchmark::State& state) {
  Frames(state, "BM_StagePlayFramesNoFill", WithContent(), true, false);
}
BENCHMARK(BM_StagePlayFramesNoFill)->Apply(Stages)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
