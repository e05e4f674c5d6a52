// The sprite scene against LÖVE (Debian's `love`, installed by
// `scripts/deps.sh --love`): for each count and size, the same scene in Lua
// under LÖVE (bench/engine/love_sprite_scene, in a process of its own) and
// on the engine with its renderer's batching, taking turns. Each side times
// its own frames (LÖVE under Xvfb reports none, so the Lua loop times
// itself) and reports the median frame. A frame is the moves, the scene's
// update and drawing, and the present. Both draw the same picture: a
// chequer of opaque and half-transparent cells.
//
// Software GL's speed drifts with whatever else the machine runs, so one
// LÖVE run and one engine run make a ratio worth little. Each count and
// size takes several rounds of a LÖVE run then an engine run (3, or
// HALVEX_BENCH_LOVE_ROUNDS), and reports the median of the rounds' ratios
// (`vs_love`) with the least and greatest (`vs_love_lo`, `vs_love_hi`),
// beside the median of each side's medians and 99th percentiles.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" taskset -c 2,3 bench_sprite_love
//
// Built only with -DHALVEX_BENCH_LOVE=ON; the LÖVE binary and the Lua folder
// are the ones found when configuring.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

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

struct FrameTimes {
  double median = 0.0;  // milliseconds
  double p99 = 0.0;
};

FrameTimes Summarise(std::vector<double> frames) {
  FrameTimes out;
  if (frames.empty()) return out;
  std::sort(frames.begin(), frames.end());
  out.median = frames[(frames.size() - 1) / 2];
  out.p99 = frames[std::min(frames.size() - 1, static_cast<std::size_t>(frames.size() * 0.99))];
  return out;
}

// The Lua scene's picture, written as a raw picture file for the engine: a
// 64 x 64 chequer of opaque and half-transparent cells of 8 x 8.
const std::string& ChequerFile() {
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / ("hvx_sprite_chequer_" + std::to_string(getpid()) + ".raw"))
            .string();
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
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file;
  }();
  return path;
}

// Runs the Lua scene; false with the reason when LÖVE did not report.
bool RunLove(int count, int size, FrameTimes& out, std::string& error) {
  const std::string command = std::string("'") + HALVEX_LOVE_EXECUTABLE + "' '" + HALVEX_LOVE_SCENE_DIR + "' " +
                              std::to_string(count) + " " + std::to_string(size) + " " +
                              std::to_string(kTimedFrames) + " " + std::to_string(kWarmUpFrames) + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) {
    error = "cannot start love";
    return false;
  }
  std::string output;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  const int status = pclose(pipe);
  const std::size_t at = output.find("love frame ms:");
  if (status != 0 || at == std::string::npos ||
      std::sscanf(output.c_str() + at, "love frame ms: median %lf p99 %lf", &out.median, &out.p99) != 2) {
    error = "love reported no frame times: " + output.substr(0, 300);
    return false;
  }
  return true;
}

// The number of rounds of each count and size.
int Rounds() {
  const char* text = std::getenv("HALVEX_BENCH_LOVE_ROUNDS");
  const int rounds = text ? std::atoi(text) : 3;
  return std::clamp(rounds, 1, 100);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[(values.size() - 1) / 2];
}

void BM_EngineVsLove(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int size = static_cast<int>(state.range(1));
  PAL::Window window(kWidth, kHeight);
  if (!window.IsValid()) {
    state.SkipWithError("no display");
    return;
  }
  window.Show(true);
  Renderer::RendererSettings settings;
  settings.window = &window;
  Core::SmartPtr<Renderer::IRenderer> renderer;
  Renderer::CreateOGLRenderer(renderer, settings);
  auto* gl = dynamic_cast<Renderer::OGLRenderer*>(renderer.Get());
  if (!gl) {
    state.SkipWithError("no OpenGL renderer");
    return;
  }
  gl->SetBatching(true);
  std::vector<double> loveMedians, loveP99s, engineMedians, engineP99s, ratios;
  {
    SpriteScene scene(renderer.Get(), count, static_cast<float>(size), ChequerFile().c_str());
    auto frame = [&] {
      scene.Move();
      scene.Update();
      scene.Render();
      renderer->Present();
    };
    for (auto _ : state) {
      for (int round = 0; round < Rounds(); ++round) {
        FrameTimes love;
        std::string error;
        if (!RunLove(count, size, love, error)) {
          state.SkipWithError(error.c_str());
          return;
        }
        for (int i = 0; i < kWarmUpFrames; ++i) frame();
        std::vector<double> frames;
        frames.reserve(kTimedFrames);
        for (int i = 0; i < kTimedFrames; ++i) {
          const auto before = std::chrono::steady_clock::now();
          frame();
          frames.push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
        }
        const FrameTimes engine = Summarise(std::move(frames));
        loveMedians.push_back(love.median);
        loveP99s.push_back(love.p99);
        engineMedians.push_back(engine.median);
        engineP99s.push_back(engine.p99);
        if (love.median > 0.0) ratios.push_back(engine.median / love.median);
      }
      state.SetIterationTime(Median(engineMedians) / 1000.0);
    }
  }
  renderer.Reset();
  state.counters["median_ms"] = Median(engineMedians);
  state.counters["p99_ms"] = Median(engineP99s);
  state.counters["love_median_ms"] = Median(loveMedians);
  state.counters["love_p99_ms"] = Median(loveP99s);
  if (!ratios.empty()) {
    state.counters["vs_love"] = Median(ratios);
    state.counters["vs_love_lo"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["vs_love_hi"] = *std::max_element(ratios.begin(), ratios.end());
  }
  state.counters["rounds"] = static_cast<double>(ratios.size());
}

void Register() {
  for (int size : {64, 1}) {
    for (int count : {300, 1000, 3000, 10000}) {
      benchmark::RegisterBenchmark("BM_EngineVsLove", BM_EngineVsLove)
          ->Args({count, size})
          ->ArgNames({"n", "px"})
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  Core::Initializer core;
  Register();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(ChequerFile().c_str());
  return 0;
}
