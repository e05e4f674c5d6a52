// One particle-system update without a window, at 100 and 1,000 particles:
// emission through a point emitter at the default rate (the count per
// second) with a life of one second, so about every particle is alive and
// a sixtieth of them is emitted each update; world coordinates, gravity,
// particles facing along their velocity; every particle written into the
// node's records.
//
// The baseline is the floor of that work: the same number of particles
// moved on their parabola and written into the node's records, with no
// emission, random draws, turning or blending.
//
// Counters: median_ns per update and ns_per_particle (median / count).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "engine/Engine_ParticleSystem.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "renderer/Renderer_Texture.h"
#include "tests/common/FakeTextureSupport.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

Core::SmartPtr<Renderer::ITexture> NamedTexture(const Core::String& path, bool) {
  return Core::SmartPtr<Renderer::ITexture>(new HalvexTest::FakeTexture(16, 16, path));
}

void Report(benchmark::State& state, std::vector<double>& ns, int count) {
  std::sort(ns.begin(), ns.end());
  const double median = ns[ns.size() / 2];
  state.counters["median_ns"] = median;
  state.counters["ns_per_particle"] = median / count;
}

void BM_ParticleUpdate(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Renderer::SetTextureSource(&NamedTexture);
  Core::SmartPtr<Halvex::ParticleSystem> system(
      new Halvex::ParticleSystem("smoke.png", static_cast<std::uint32_t>(count), 256.0f, {0.0f, -9.8f}));
  system->SetEmitter(new Halvex::PointEmitter({0, 0}, 0, 360));
  system->SetParticleSpeed(10, 20);
  system->SetParticleEndingColor({1, 1, 1, 0}, {1, 1, 1, 0});
  system->SetUseLocalCoordinates(false);
  system->WarmUp(1.0f);  // steady state: the system is full
  std::vector<double> ns;
  float x = 0.0f;
  for (auto _ : state) {
    x += 0.5f;
    system->SetPosition(x, 0.0f);
    const auto start = std::chrono::steady_clock::now();
    system->InternalUpdate(kDt);
    const auto end = std::chrono::steady_clock::now();
    ns.push_back(std::chrono::duration<double, std::nano>(end - start).count());
  }
  Report(state, ns, count);
  system.Reset();
  Renderer::SetTextureSource(nullptr);
}

void BM_ParticleBaseline(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Core::SmartPtr<Engine::ParticleSystem> node(
      new Engine::ParticleSystem(new HalvexTest::FakeTexture(16, 16), static_cast<std::uint32_t>(count)));
  struct Moving {
    float ox, oy, vx, vy, age;
  };
  std::vector<Moving> moving(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) moving[i] = {0.0f, 0.0f, float(i % 7), float(i % 5), float(i % 60) / 60.0f};
  Engine::Particle* records = node->GetParticles();
  std::vector<double> ns;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i) {
      Moving& m = moving[i];
      m.age += kDt;
      if (m.age > 1.0f) m.age = 0.0f;
      records[i].x = m.ox + m.vx * m.age;
      records[i].y = m.oy + m.vy * m.age - 4.9f * m.age * m.age;
      records[i].scaleX = records[i].scaleY = 1.0f;
    }
    benchmark::DoNotOptimize(records);
    benchmark::ClobberMemory();
    const auto end = std::chrono::steady_clock::now();
    ns.push_back(std::chrono::duration<double, std::nano>(end - start).count());
  }
  Report(state, ns, count);
}

BENCHMARK(BM_ParticleBaseline)->Arg(100)->Arg(1000)->MinTime(1.0)->Repetitions(3);
BENCHMARK(BM_ParticleUpdate)->Arg(100)->Arg(1000)->MinTime(1.0)->Repetitions(3);

}  // namespace
