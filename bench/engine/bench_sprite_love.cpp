// The sprite scene against LÖVE (Debian's `love`, installed by
// `scripts/deps.sh --love`): for each count and size, the same scene in Lua
// under LÖVE (bench/engine/love_sprite_scene) and on the engine with its
// renderer's batching, each side in a process of its own (the engine's is
// this program started again with `--scene-side`), taking turns. Both draw
// the same picture: a chequer of opaque and half-transparent cells.
//
// Both sides run the same protocol, so that neither gains from the state of
// its process: the scene is built once, and each line "go" on its standard
// input runs one round in its window (warm-up frames of the scene, floor
// frames of a clear and present alone, then timed frames of the scene: the
// moves, the scene's update and drawing, and the present) and writes one
// line with the medians of the frames, of their drawing part and of their
// present, the frames' 99th percentile, and the floor's median and
// fastest frame.
//
// Two modes, reported apart, since a process's heap changes what a frame
// costs (a fresh one still pays for growing it and glibc's trimming):
//   BM_EngineVsLove/fresh: every round starts both sides afresh;
//   BM_EngineVsLove/live:  both sides live through every round of a count
//                          and size, after one round of their own that
//                          counts for nothing.
// Software GL's speed drifts with whatever else the machine runs, so each
// count and size takes several rounds (3, or HALVEX_BENCH_LOVE_ROUNDS),
// the side that goes first alternating, and reports the median of the
// rounds' ratios (`vs_love`) with the least and greatest (`vs_love_lo`,
// `vs_love_hi`), beside the medians of each side's figures.
//
// No frame can cost less than clearing and presenting its window: a side
// whose median frame is under the fastest of its own window's floor frames
// (measured in the same round; about 0.5-1.1 ms on software GL here) has
// timed something other than a frame, and the run fails with a message
// instead of printing the figure. That is all the check catches: a figure
// above the floor passes however unlikely it is, so a side that skipped
// most of the scene but still cleared and presented (say 5.96 ms against
// the other side's 61-75 ms) is reported, and only the ratios and each
// side's drawing and present figures show it. (Not a higher percentile of
// the floor: a scene of a few tiny sprites costs about the floor, and half
// its frames are faster than half the floor's.)
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" taskset -c 2,3 bench_sprite_love
//
// Built only with -DHALVEX_BENCH_LOVE=ON; the LÖVE binary and the Lua folder
// are the ones found when configuring.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/engine/SpriteSceneSupport.h"
#include "core/Core_Initializer.h"
#include "pal/PAL_Window.h"
#include "renderer/opengl/Internal_OGLRenderer.h"

namespace {

using SpriteSceneBench::kHeight;
using SpriteSceneBench::kWidth;
using SpriteSceneBench::SpriteScene;

constexpr int kTimedFrames = 120;
constexpr int kWarmUpFrames = 10;
constexpr int kFloorFrames = 60;
constexpr const char* kSideFlag = "--scene-side";

bool g_failed = false;

// One round of one side, in milliseconds.
struct RoundTimes {
  double median = 0.0;
  double p99 = 0.0;
  double draw = 0.0;
  double present = 0.0;
  double floor = 0.0;
  double floorLow = 0.0;
};

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const auto at = static_cast<std::size_t>(std::ceil(static_cast<double>(values.size()) * fraction));
  return values[std::clamp<std::size_t>(at, 1, values.size()) - 1];
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[(values.size() - 1) / 2];
}

// The line both sides write after a round, and its reader.
constexpr const char* kReportFormat =
    "frame ms: median %lf p99 %lf draw %lf present %lf floor %lf floor_lo %lf";

std::optional<RoundTimes> ParseReport(const std::string& line) {
  const std::size_t at = line.find("frame ms:");
  if (at == std::string::npos) return std::nullopt;
  RoundTimes t;
  if (std::sscanf(line.c_str() + at, kReportFormat, &t.median, &t.p99, &t.draw, &t.present, &t.floor,
                  &t.floorLow) != 6) {
    return std::nullopt;
  }
  return t;
}

// The Lua scene's picture, written as a raw picture file for the engine: a
// 64 x 64 chequer of opaque and half-transparent cells of 8 x 8.
void WriteChequer(const std::string& file) {
  constexpr std::uint32_t kSide = 64;
  std::vector<std::uint8_t> bytes;
  for (std::uint32_t value : {0u, kSide, kSide, kSide * 4}) {
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<std::uint8_t>(value >> shift));
  }
  // The Lua scene's (1, 0.8, 0.2, 1) and (0.2, 0.4, 1, 0.5).
  const std::uint8_t on[4] = {255, 204, 51, 255};
  const std::uint8_t off[4] = {51, 102, 255, 128};
  for (std::uint32_t y = 0; y < kSide; ++y) {
    for (std::uint32_t x = 0; x < kSide; ++x) {
      const std::uint8_t* texel = (x / 8 + y / 8) % 2 == 0 ? on : off;
      bytes.insert(bytes.end(), texel, texel + 4);
    }
  }
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

const std::string& ChequerFile() {
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("hvx_sprite_chequer_" + std::to_string(getpid()) + ".raw"))
            .string();
    WriteChequer(file);
    return file;
  }();
  return path;
}

// ---- The engine's side (this program with kSideFlag) ----------------------

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The frames of a round of either side.
struct RoundFrames {
  int timed = kTimedFrames;
  int warmUp = kWarmUpFrames;
  int floor = kFloorFrames;
};

// bench_sprite_love --scene-side <count> <size> <picture> [<timed> <warm-up>
// <floor>]: the engine's scene under the protocol above. The frame counts
// are LÖVE's arguments too; two runs of different counts under callgrind
// give the instructions of a frame as their difference.
int RunEngineSide(int count, int size, const char* picture, RoundFrames counts) {
  PAL::Window window(kWidth, kHeight);
  if (!window.IsValid()) {
    std::fprintf(stderr, "engine side: no display\n");
    return 1;
  }
  window.Show(true);
  Renderer::RendererSettings settings;
  settings.window = &window;
  Core::SmartPtr<Renderer::IRenderer> renderer;
  Renderer::CreateOGLRenderer(renderer, settings);
  auto* gl = dynamic_cast<Renderer::OGLRenderer*>(renderer.Get());
  if (!gl) {
    std::fprintf(stderr, "engine side: no OpenGL renderer\n");
    return 1;
  }
  gl->SetBatching(true);
  {
    SpriteScene scene(renderer.Get(), count, static_cast<float>(size), picture);
    // The floor: the same camera and viewport (so the same clear) with
    // nothing in the scene, and the present.
    SpriteScene empty(renderer.Get(), 0, static_cast<float>(size), picture);
    std::string line;
    while (std::getline(std::cin, line) && line != "quit") {
      std::vector<double> floor, frames, draws, presents;
      // The warm-up comes first, so that the floor is measured in the same
      // warm window and driver as the timed frames (a fresh process's first
      // frames are slow, and a floor taken then lies above the real one).
      const auto sceneFrame = [&](bool timed) {
        const auto before = std::chrono::steady_clock::now();
        scene.Move();
        scene.Update();
        scene.Render();
        const auto drawn = std::chrono::steady_clock::now();
        renderer->Present();
        if (!timed) return;
        frames.push_back(MillisecondsSince(before));
        draws.push_back(std::chrono::duration<double, std::milli>(drawn - before).count());
        presents.push_back(MillisecondsSince(drawn));
      };
      for (int i = 0; i < counts.warmUp; ++i) sceneFrame(false);
      for (int i = 0; i < counts.floor; ++i) {
        const auto before = std::chrono::steady_clock::now();
        empty.Render();
        renderer->Present();
        floor.push_back(MillisecondsSince(before));
      }
      for (int i = 0; i < counts.timed; ++i) sceneFrame(true);
      std::printf("engine frame ms: median %.4f p99 %.4f draw %.4f present %.4f floor %.4f floor_lo %.4f\n",
                  Median(frames), Percentile(frames, 0.99), Median(draws), Median(presents), Median(floor),
                  Percentile(floor, 0.0));
      std::fflush(stdout);
    }
  }
  renderer.Reset();
  return 0;
}

// ---- The comparison --------------------------------------------------------

// A side's process, driven through its standard input and output.
class Side {
public:
  Side(std::string name, std::vector<std::string> argv) : name_(std::move(name)), argv_(std::move(argv)) {}
  ~Side() { Stop(); }
  Side(const Side&) = delete;
  Side& operator=(const Side&) = delete;

  const std::string& Name() const { return name_; }

  bool Start(std::string& error) {
    // Close-on-exec, so that one side's process holds no end of the
    // other's pipes (its input would then never end).
    int toChild[2];
    int fromChild[2];
    if (pipe2(toChild, O_CLOEXEC) != 0) {
      error = name_ + ": no pipe";
      return false;
    }
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
      close(toChild[0]);
      close(toChild[1]);
      error = name_ + ": no pipe";
      return false;
    }
    std::vector<char*> args;
    for (std::string& arg : argv_) args.push_back(arg.data());
    args.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(toChild[0], STDIN_FILENO);
      dup2(fromChild[1], STDOUT_FILENO);
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
      execv(args[0], args.data());
      std::fprintf(stderr, "%s: cannot run %s\n", name_.c_str(), args[0]);
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    if (pid_ < 0) {
      close(toChild[1]);
      close(fromChild[0]);
      error = name_ + ": cannot start";
      return false;
    }
    in_ = fdopen(toChild[1], "w");
    out_ = fdopen(fromChild[0], "r");
    return in_ && out_;
  }

  // Runs one round; false with the reason when the side reported nothing.
  bool Round(RoundTimes& times, std::string& error) {
    std::fputs("go\n", in_);
    std::fflush(in_);
    std::string seen;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out_)) {
      if (const auto parsed = ParseReport(buffer)) {
        times = *parsed;
        return true;
      }
      if (seen.size() < 300) seen += buffer;
    }
    error = name_ + " ended without reporting its frames: " + seen.substr(0, 300);
    return false;
  }

  // Ends the input, so the side leaves its loop, and waits for it.
  void Stop() {
    if (in_) std::fclose(in_);
    in_ = nullptr;
    if (out_) {
      char buffer[512];
      while (std::fgets(buffer, sizeof buffer, out_)) {
      }
      std::fclose(out_);
    }
    out_ = nullptr;
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

private:
  std::string name_;
  std::vector<std::string> argv_;
  pid_t pid_ = -1;
  FILE* in_ = nullptr;
  FILE* out_ = nullptr;
};

std::string SelfPath() {
  std::error_code error;
  return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

// The number of rounds of each count and size.
int Rounds() {
  const char* text = std::getenv("HALVEX_BENCH_LOVE_ROUNDS");
  const int rounds = text ? std::atoi(text) : 3;
  return std::clamp(rounds, 1, 100);
}

// A side's median frame under the fast end of its own window's floor
// cannot be a real frame.
bool UnderFloor(const std::string& side, const RoundTimes& t, std::string& error) {
  if (t.median >= t.floorLow) return false;
  char text[300];
  std::snprintf(text, sizeof text,
                "%s's median frame of %.3f ms is under its window's clear-and-present floor (fastest "
                "frame %.3f ms, median %.3f ms): the figure is not a frame",
                side.c_str(), t.median, t.floorLow, t.floor);
  error = text;
  return true;
}

struct Figures {
  std::vector<double> median, p99, draw, present, floor;
  void Add(const RoundTimes& t) {
    median.push_back(t.median);
    p99.push_back(t.p99);
    draw.push_back(t.draw);
    present.push_back(t.present);
    floor.push_back(t.floor);
  }
  void Report(benchmark::State& state, const std::string& prefix) const {
    state.counters[prefix + "median_ms"] = Median(median);
    state.counters[prefix + "p99_ms"] = Median(p99);
    state.counters[prefix + "draw_ms"] = Median(draw);
    state.counters[prefix + "present_ms"] = Median(present);
    state.counters[prefix + "floor_ms"] = Median(floor);
  }
};

enum class Mode { kFresh, kLive };

void BM_EngineVsLove(benchmark::State& state, Mode mode) {
  const int count = static_cast<int>(state.range(0));
  const int size = static_cast<int>(state.range(1));
  const std::string countText = std::to_string(count);
  const std::string sizeText = std::to_string(size);
  Side love("LÖVE", {HALVEX_LOVE_EXECUTABLE, HALVEX_LOVE_SCENE_DIR, countText, sizeText,
                     std::to_string(kTimedFrames), std::to_string(kWarmUpFrames), std::to_string(kFloorFrames)});
  Side engine("the engine", {SelfPath(), kSideFlag, countText, sizeText, ChequerFile()});
  Figures loveFigures, engineFigures;
  std::vector<double> ratios;
  std::string error;
  auto fail = [&](const std::string& message) {
    g_failed = true;
    state.SkipWithError(message.c_str());
  };
  // One round of one side: started and stopped around it when fresh.
  auto run = [&](Side& side, RoundTimes& times) {
    if (mode == Mode::kFresh && !side.Start(error)) return false;
    const bool ran = side.Round(times, error);
    if (mode == Mode::kFresh) side.Stop();
    return ran;
  };
  for (auto _ : state) {
    if (mode == Mode::kLive) {
      RoundTimes discarded;
      for (Side* side : {&love, &engine}) {
        if (!side->Start(error) || !side->Round(discarded, error)) return fail(error);
      }
    }
    for (int round = 0; round < Rounds(); ++round) {
      RoundTimes loveTimes, engineTimes;
      Side* first = round % 2 == 0 ? &love : &engine;
      Side* second = first == &love ? &engine : &love;
      RoundTimes& firstTimes = first == &love ? loveTimes : engineTimes;
      RoundTimes& secondTimes = first == &love ? engineTimes : loveTimes;
      if (!run(*first, firstTimes) || !run(*second, secondTimes)) return fail(error);
      if (UnderFloor(love.Name(), loveTimes, error) || UnderFloor(engine.Name(), engineTimes, error)) {
        return fail(error);
      }
      loveFigures.Add(loveTimes);
      engineFigures.Add(engineTimes);
      if (loveTimes.median > 0.0) ratios.push_back(engineTimes.median / loveTimes.median);
    }
    state.SetIterationTime(Median(engineFigures.median) / 1000.0);
  }
  love.Stop();
  engine.Stop();
  engineFigures.Report(state, "");
  loveFigures.Report(state, "love_");
  if (!ratios.empty()) {
    state.counters["vs_love"] = Median(ratios);
    state.counters["vs_love_lo"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["vs_love_hi"] = *std::max_element(ratios.begin(), ratios.end());
  }
  state.counters["rounds"] = static_cast<double>(ratios.size());
}

void Register() {
  for (const auto& [name, mode] : {std::pair{"BM_EngineVsLove/fresh", Mode::kFresh},
                                   std::pair{"BM_EngineVsLove/live", Mode::kLive}}) {
    for (int size : {64, 1}) {
      for (int count : {300, 1000, 3000, 10000}) {
        benchmark::RegisterBenchmark(name, BM_EngineVsLove, mode)
            ->Args({count, size})
            ->ArgNames({"n", "px"})
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Core::Initializer core;
  if ((argc == 5 || argc == 8) && std::strcmp(argv[1], kSideFlag) == 0) {
    RoundFrames counts;
    if (argc == 8) {
      counts = {std::max(1, std::atoi(argv[5])), std::max(0, std::atoi(argv[6])), std::max(0, std::atoi(argv[7]))};
    }
    return RunEngineSide(std::atoi(argv[2]), std::atoi(argv[3]), argv[4], counts);
  }
  // A side that died must fail its round, not end this program on a write.
  std::signal(SIGPIPE, SIG_IGN);
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(ChequerFile().c_str());
  return g_failed ? 1 : 0;
}
