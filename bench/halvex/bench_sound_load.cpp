// The sound part of a level switch: building a level's 150 sound objects
// on the null output. BM_LevelEffects builds 148 one-shot effects over 12
// distinct short files: "cold" empties the engine first, as the switch's
// StopAll does, so every effect is decoded and buffered again; "warm" keeps
// the loaded data, so effects are found by name (what keeping data across a
// switch would give). BM_LevelMusic opens the 2 streamed music tracks (a
// stream is never shared, so it is opened anew either way). StopAll itself
// is timed apart.
//
// Counter: per_sound (wall time per sound object built).

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Core_Initializer.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Internal_EngineSet.h"
#include "sound/Sound_SoundEngine.h"

namespace {

constexpr int kEffects = 148;
constexpr int kDistinctEffects = 12;
constexpr int kMusic = 2;

std::string LittleEndian(std::uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  return out;
}

// 16-bit stereo at 22,050 Hz, a square tone.
std::string Wav(double seconds) {
  const std::uint32_t frames = static_cast<std::uint32_t>(seconds * 22050);
  std::string samples;
  samples.reserve(frames * 4);
  for (std::uint32_t i = 0; i < frames; ++i) {
    const std::string s = LittleEndian(i % 50 < 25 ? 8000 : static_cast<std::uint16_t>(-8000), 2);
    samples += s + s;
  }
  return "RIFF" + LittleEndian(36 + static_cast<std::uint32_t>(samples.size()), 4) + "WAVEfmt " + LittleEndian(16, 4) +
         LittleEndian(1, 2) + LittleEndian(2, 2) + LittleEndian(22050, 4) + LittleEndian(22050 * 4, 4) +
         LittleEndian(4, 2) + LittleEndian(16, 2) + "data" + LittleEndian(static_cast<std::uint32_t>(samples.size()), 4) +
         samples;
}

struct World {
  World() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    engine.Initialize(-1, 30);
    engine.SetDistanceModel(2);
    Halvex::Internal::Engines().sound = &engine;
    folder = std::filesystem::temp_directory_path() / ("halvex_bench_sound_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kDistinctEffects; ++i) effects.push_back(Write("effect" + std::to_string(i) + ".wav", 0.4));
    for (int i = 0; i < kMusic; ++i) music.push_back(Write("music" + std::to_string(i) + ".wav", 4.0));
  }
  ~World() {
    Halvex::Internal::Engines().sound = nullptr;
    engine.Shutdown();
    std::filesystem::remove_all(folder);
  }
  Core::String Write(const std::string& name, double seconds) {
    const std::filesystem::path path = folder / name;
    const std::string bytes = Wav(seconds);
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return Core::ToCoreString(path.string());
  }
  // What a level builder makes: effects as one-shots, music looping.
  void BuildEffects(std::vector<Core::SmartPtr<Halvex::Sound>>& out) {
    for (int i = 0; i < kEffects; ++i) {
      out.emplace_back(new Halvex::Sound(effects[static_cast<std::size_t>(i % kDistinctEffects)], 0, 10.0f, 0, 0.0f, 0));
    }
  }
  void BuildMusic(std::vector<Core::SmartPtr<Halvex::Sound>>& out) {
    for (const Core::String& path : music) out.emplace_back(new Halvex::Sound(path, 0, 10.0f, 1, 0.0f, 0));
  }
  static void Release(std::vector<Core::SmartPtr<Halvex::Sound>>& sounds) {
    for (auto& s : sounds) s->ReleaseResources();
    sounds.clear();
  }

  Core::Initializer core;
  Sound::SoundEngine engine;
  std::filesystem::path folder;
  std::vector<Core::String> effects;
  std::vector<Core::String> music;
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_LevelEffects(benchmark::State& state) {
  World& world = TheWorld();
  const bool cold = state.range(0) != 0;
  std::vector<Core::SmartPtr<Halvex::Sound>> sounds;
  world.engine.StopAll();
  world.BuildEffects(sounds);  // the first level: data loaded once
  World::Release(sounds);
  for (auto _ : state) {
    state.PauseTiming();
    if (cold) world.engine.StopAll();
    state.ResumeTiming();
    world.BuildEffects(sounds);
    state.PauseTiming();
    World::Release(sounds);
    state.ResumeTiming();
  }
  state.counters["per_sound"] =
      benchmark::Counter(kEffects, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(cold ? "cold" : "warm");
}
BENCHMARK(BM_LevelEffects)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LevelMusic(benchmark::State& state) {
  World& world = TheWorld();
  std::vector<Core::SmartPtr<Halvex::Sound>> sounds;
  for (auto _ : state) {
    state.PauseTiming();
    world.engine.StopAll();
    state.ResumeTiming();
    world.BuildMusic(sounds);
    state.PauseTiming();
    World::Release(sounds);
    state.ResumeTiming();
  }
  state.counters["per_sound"] =
      benchmark::Counter(kMusic, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LevelMusic)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StopAll(benchmark::State& state) {
  World& world = TheWorld();
  std::vector<Core::SmartPtr<Halvex::Sound>> sounds;
  for (auto _ : state) {
    state.PauseTiming();
    world.BuildEffects(sounds);
    world.BuildMusic(sounds);
    for (std::size_t i = 0; i < sounds.size(); i += 10) sounds[i]->Play();
    World::Release(sounds);
    state.ResumeTiming();
    world.engine.StopAll();
  }
}
BENCHMARK(BM_StopAll)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
