// The level road walked round after round in the running game (run it under
// Xvfb, sound on OpenAL's null output): from the menu, Enter and Enter into
// "level11", the developer keys through every stage, a click through each
// win screen and the credits, back to the menu. One iteration is one round.
//
// BM_LevelRoadPeakRss, counters in MiB: rss_menu (resident at the first
// menu, before the road), peak_rss (the process's high-water mark over the
// rounds, reset before the game starts where the kernel allows it), and
// peak_over_menu, their ratio, pictures_kept (what the level chains of
// picture files the process keeps for the next load hold, packed, at the
// end) and pictures_kept_levels (the levels they unpack to). Its
// `forget_pictures` twin forgets those chains every frame, so the two
// runs' peaks differ by what keeping them costs in residence; run each in
// a process of its own (--benchmark_filter) for peaks of their own.
//
// BM_LevelRoadLiveMemory, through the tracking allocator: the blocks and
// bytes allocated since the first menu and still live when the menu is back
// after round r (live_bytes_rN), and growth_bytes_per_round from round 2 to
// the last (0 when a round leaves nothing behind). The tracking table of
// this one adds to the RSS, so the RSS is measured without it, first.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "renderer/Renderer_PictureLevels.h"
#include "tests/game/GameDriverSupport.h"
#include "tests/game/LevelRoadSupport.h"
#include "tests/game/LiveMemorySupport.h"

namespace {

constexpr int kRounds = 10;
// A walk that stalls ends the benchmark instead of hanging it.
constexpr int kFramesPerRoundAtMost = 2000;

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM"); -1 when absent.
long StatusKiB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
  }
  return -1;
}

// Resets the resident high-water mark (Linux 4.0 and later); false when
// the kernel refuses, and the mark is then the process's own.
bool ResetPeakRss() {
  std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
  if (!f) return false;
  const bool ok = std::fputs("5", f) >= 0;
  return std::fclose(f) == 0 && ok;
}

double PeakRssMiB() {
  const long hwm = StatusKiB("VmHWM");
  if (hwm >= 0) return static_cast<double>(hwm) / 1024.0;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Runs the game until the walker has found the first menu.
bool ReachMenu(GameTest::GameDriver& driver, GameTest::LevelRoadWalker& walker) {
  while (walker.Visits().size() < 2 && !walker.Done() && driver.FrameNumber() < kFramesPerRoundAtMost) {
    walker.Step(driver.Game());
    driver.Frame();
  }
  return walker.Visits().size() >= 2 && walker.Visits()[1].index == 0;
}

bool WalkOneRound(GameTest::GameDriver& driver, GameTest::LevelRoadWalker& walker, bool forgetPictures = false) {
  const int target = walker.RoundsDone() + 1;
  const int limit = driver.FrameNumber() + kFramesPerRoundAtMost;
  while (walker.RoundsDone() < target && !walker.Done() && driver.FrameNumber() < limit) {
    walker.Step(driver.Game());
    driver.Frame();
    if (forgetPictures) Renderer::ForgetPictureLevels();
  }
  return walker.RoundsDone() == target;
}

void BM_LevelRoadPeakRss(benchmark::State& state, bool forgetPictures) {
  if (forgetPictures) Renderer::ForgetPictureLevels();
  const bool reset = ResetPeakRss();
  GameTest::GameDriver driver{std::string(GameTest::kWindowedOptions)};
  driver.Rasterize(true);  // whole frames, pixels filled as in the game
  // More rounds than the iterations, so the walker never ends the game.
  GameTest::LevelRoadWalker walker(driver.input, kRounds + 1);
  if (!ReachMenu(driver, walker)) {
    state.SkipWithError("the menu never came");
    return;
  }
  const double atMenu = static_cast<double>(StatusKiB("VmRSS")) / 1024.0;
  for (auto _ : state) {
    if (!WalkOneRound(driver, walker, forgetPictures)) {
      state.SkipWithError(("the road stalled: " + walker.Stuck()).c_str());
      return;
    }
  }
  const double peak = PeakRssMiB();
  const Renderer::PictureLevelsCounts kept = Renderer::GetPictureLevelsCounts();
  state.counters["pictures_kept"] = static_cast<double>(kept.keptBytes) / (1024.0 * 1024.0);
  state.counters["pictures_kept_levels"] = static_cast<double>(kept.keptLevelBytes) / (1024.0 * 1024.0);
  state.counters["rss_menu"] = atMenu;
  state.counters["peak_rss"] = peak;
  state.counters["peak_over_menu"] = atMenu > 0 ? peak / atMenu : 0;
  if (!reset) state.SetLabel("peak since process start");
}
BENCHMARK_CAPTURE(BM_LevelRoadPeakRss, kept_pictures, false)->Iterations(kRounds)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LevelRoadPeakRss, forget_pictures, true)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

void BM_LevelRoadLiveMemory(benchmark::State& state) {
  GameTest::LiveMemoryCounter counter;
  std::vector<GameTest::LiveMemoryCounter::Sample> rounds;
  rounds.reserve(kRounds);
  GameTest::GameDriver driver{std::string(GameTest::kWindowedOptions)};
  driver.Rasterize(true);  // whole frames, pixels filled as in the game
  GameTest::LevelRoadWalker walker(driver.input, kRounds + 1);
  if (!ReachMenu(driver, walker)) {
    state.SkipWithError("the menu never came");
    return;
  }
  counter.Install();
  for (auto _ : state) {
    if (!WalkOneRound(driver, walker)) {
      counter.Uninstall();
      state.SkipWithError(("the road stalled: " + walker.Stuck()).c_str());
      return;
    }
    rounds.push_back(counter.Live());
  }
  counter.Uninstall();
  if (counter.Overflowed()) {
    state.SkipWithError("more live blocks than the tracking table holds");
    return;
  }
  for (std::size_t r = 0; r < rounds.size(); ++r) {
    state.counters["live_bytes_r" + std::to_string(r + 1)] = static_cast<double>(rounds[r].bytes);
  }
  if (!rounds.empty()) state.counters["live_blocks_last"] = static_cast<double>(rounds.back().blocks);
  if (rounds.size() > 2) {
    const double growth = static_cast<double>(rounds.back().bytes) - static_cast<double>(rounds[1].bytes);
    state.counters["growth_bytes_per_round"] = growth / static_cast<double>(rounds.size() - 2);
  }
}
BENCHMARK(BM_LevelRoadLiveMemory)->Iterations(kRounds)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
