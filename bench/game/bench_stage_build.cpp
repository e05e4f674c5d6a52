// What building a stage costs, per object, on the fixture stage (18
// objects of every kind: texts, sounds, sprites with and without collision
// objects and rigid bodies, a particle system). Run it under Xvfb: the
// objects are real, in a running game.
//
// BM_LayOutOnly lays out stage 1-1 (empty layers) and releases it: the
// baseline. BM_LayOutAndBuildFixture does the same and fills the layers
// with the fixture; its counter us_per_object is the build alone (timed
// around the four layer builders) over the objects built. The pictures,
// fonts and sounds come from the engine's registries after the first
// build, as on a restart. BM_ParseFixture is the one-time read of the
// compiled-in text; BM_RecipesOnNullApi the recipes' own cost with every
// engine call a no-op. BM_RuleQuestion is one collision-rule evaluation.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_ObjectBuilders.h"
#include "game/brenlow_StageBuilder.h"
#include "halvex/Halvex_Level.h"
#include "tests/game/GameDriverSupport.h"

namespace Brenlow {
BRENLOW_STAGE_CONTENT(BenchFixture)
}  // namespace Brenlow

namespace {

using Clock = std::chrono::steady_clock;

std::size_t FixtureObjects() {
  std::size_t n = 0;
  for (const auto& layer : Brenlow::StageContentBenchFixture().Data().layers) n += layer.objects.size();
  return n;
}

void PerObject(benchmark::State& state, Clock::time_point start) {
  const double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
  state.counters["us_per_object"] =
      us / (static_cast<double>(state.iterations()) * static_cast<double>(FixtureObjects()));
}

GameTest::GameDriver& Driver() {
  static std::unique_ptr<GameTest::GameDriver> driver = [] {
    auto d = std::make_unique<GameTest::GameDriver>();
    d->Frame();
    return d;
  }();
  return *driver;
}

void LayOutAndBuild(benchmark::State& state, bool build) {
  Driver();
  // Stage 1-1's layout without its own content, which the fixture stands in for.
  Core::SmartPtr<Brenlow::MyLevelFactory> factory = new GameTest::EmptyStagesFactory();
  double buildSeconds = 0;
  for (auto _ : state) {
    factory->Reset();
    Core::SmartPtr<Halvex::Level> level = factory->CreateLevel(1);
    if (build) {
      const auto start = Clock::now();
      Brenlow::BuildBenchFixtureLayer0(*factory);
      Brenlow::BuildBenchFixtureLayer1(*factory);
      Brenlow::BuildBenchFixtureLayer2(*factory);
      Brenlow::BuildBenchFixtureLayer3(*factory);
      buildSeconds += std::chrono::duration<double>(Clock::now() - start).count();
    }
    level->ReleaseResources();
  }
  if (build) {
    state.counters["us_per_object"] =
        buildSeconds * 1e6 / (static_cast<double>(state.iterations()) * static_cast<double>(FixtureObjects()));
  }
}

void BM_LayOutOnly(benchmark::State& state) { LayOutAndBuild(state, false); }
BENCHMARK(BM_LayOutOnly)->Unit(benchmark::kMicrosecond);

void BM_LayOutAndBuildFixture(benchmark::State& state) { LayOutAndBuild(state, true); }
BENCHMARK(BM_LayOutAndBuildFixture)->Unit(benchmark::kMicrosecond);

void BM_ParseFixture(benchmark::State& state) {
  const Brenlow::StageContent& content = Brenlow::StageContentBenchFixture();
  (void)content;
  // The generated file's own text is private to it; the fixture's parsed
  // rows are rebuilt from the same files through the reader.
  std::array<std::string, 5> texts;
  const char* names[5] = {"layer0.txt", "layer1.txt", "layer2.txt", "layer3.txt", "rules.txt"};
  for (int i = 0; i < 5; ++i) {
    const std::string path = std::string(BRENLOW_FIXTURE_STAGE) + "/" + names[i];
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
      state.SkipWithError("the fixture's files are missing");
      return;
    }
    char buf[4096];
    std::size_t got = 0;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) texts[i].append(buf, got);
    std::fclose(f);
  }
  std::array<Brenlow::StageSource, 4> layers;
  for (int i = 0; i < 4; ++i) layers[i] = {names[i], texts[i]};
  const auto start = Clock::now();
  for (auto _ : state) {
    Brenlow::StageData data;
    Brenlow::StageError error;
    benchmark::DoNotOptimize(Brenlow::ParseStage(layers, {names[4], texts[4]}, nullptr, data, error));
  }
  PerObject(state, start);
}
BENCHMARK(BM_ParseFixture)->Unit(benchmark::kMicrosecond);

// Every engine call a no-op: what the recipes themselves add.
class NullApi : public Brenlow::ObjectApi {
public:
  std::string GetDirectory() override { return "/game"; }
  bool IsNetworkGame() override { return false; }
  bool IsServer() override { return false; }
  Brenlow::BuiltAnimation* NewAnimation(const std::string&, std::int32_t, std::int32_t,
                                        const std::vector<float>&) override {
    return nullptr;
  }
  void SetAnimationName(Brenlow::BuiltAnimation*, const std::string&) override {}
  Brenlow::BuiltObject* NewSprite(const std::string&, const std::vector<Brenlow::BuiltAnimation*>&) override {
    return nullptr;
  }
  void ReleaseAnimations(const std::vector<Brenlow::BuiltAnimation*>&) override {}
  Brenlow::BuiltCollision* NewDynamicObject() override { return nullptr; }
  void AddCollisionData(Brenlow::BuiltCollision*, std::int32_t, std::uint32_t, std::uint32_t) override {}
  void SetCollisionType(Brenlow::BuiltCollision*, std::uint8_t) override {}
  void SetCollisionThickness(Brenlow::BuiltCollision*, float) override {}
  void SetBoundingRectangleCheckingTileMap(Brenlow::BuiltCollision*, std::uint8_t) override {}
  void SetZCollision(Brenlow::BuiltCollision*, std::uint8_t) override {}
  void SetCanCollid(Brenlow::BuiltCollision*, std::uint8_t, std::uint8_t) override {}
  void SetUpdateOnIdle(Brenlow::BuiltCollision*, std::uint8_t) override {}
  std::uint8_t GetCollisionId(std::uint32_t) override { return 0; }
  void AddCollision(Brenlow::BuiltObject*, Brenlow::BuiltCollision*, std::uint8_t) override {}
  void SetName(Brenlow::BuiltObject*, const std::string&) override {}
  void SetPosition(Brenlow::BuiltObject*, float, float) override {}
  void SetLifeTime(Brenlow::BuiltObject*, float) override {}
  void SetVisible(Brenlow::BuiltObject*, bool) override {}
  void SetRotationAngle(Brenlow::BuiltObject*, float) override {}
  void SetScale(Brenlow::BuiltObject*, float, float) override {}
  void SetCenter(Brenlow::BuiltObject*, float, float) override {}
  void SetOpacity(Brenlow::BuiltObject*, float) override {}
  void SetZOrder(Brenlow::BuiltObject*, float) override {}
  void SetHUDObject(Brenlow::BuiltObject*, bool) override {}
  void SetCollisionActorIndex(Brenlow::BuiltObject*, std::int32_t) override {}
  void Play(Brenlow::BuiltObject*, bool) override {}
  void SetCurrentAnimationIndex(Brenlow::BuiltObject*, std::uint32_t, bool) override {}
  void SetCurrentFrameIndex(Brenlow::BuiltObject*, std::uint32_t, bool) override {}
  void SetLoop(Brenlow::BuiltObject*, bool) override {}
  void SetAnimationSpeed(Brenlow::BuiltObject*, float) override {}
  void SetFlipHorizontal(Brenlow::BuiltObject*, bool) override {}
  void SetFlipVertical(Brenlow::BuiltObject*, bool) override {}
  void AddPhysicalProperties(Brenlow::BuiltObject*, float, float, float, float, std::uint32_t) override {}
  void SetVelocity(Brenlow::BuiltObject*, float, float) override {}
  void SetAngularVelocity(Brenlow::BuiltObject*, float) override {}
  Brenlow::BuiltObject* NewSound(const std::string&, std::uint32_t, float, bool, float, bool) override {
    return nullptr;
  }
  void PlaySound(Brenlow::BuiltObject*, bool) override {}
  void SetVolume(Brenlow::BuiltObject*, float) override {}
  void SetPitch(Brenlow::BuiltObject*, float) override {}
  Brenlow::BuiltObject* NewText(const std::string&, const std::string&, const std::string&) override {
    return nullptr;
  }
  Brenlow::BuiltEmitter* NewPointEmitter(float, float, float, float) override { return nullptr; }
  Brenlow::BuiltObject* NewParticleSystem(const std::string&, const std::string&, std::uint32_t, float, float,
                                          float) override {
    return nullptr;
  }
  void SetEmitter(Brenlow::BuiltObject*, Brenlow::BuiltEmitter*) override {}
  void SetRecycleParticles(Brenlow::BuiltObject*, bool) override {}
  void SetEmissionRate(Brenlow::BuiltObject*, float, float) override {}
  void SetSrcBlendFactor(Brenlow::BuiltObject*, std::uint32_t) override {}
  void SetDstBlendFactor(Brenlow::BuiltObject*, std::uint32_t) override {}
  void SetParticleStartingColor(Brenlow::BuiltObject*, const std::array<float, 8>&) override {}
  void SetParticleEndingColor(Brenlow::BuiltObject*, const std::array<float, 8>&) override {}
  void SetParticleLifeTime(Brenlow::BuiltObject*, float, float) override {}
  void SetParticleSpeed(Brenlow::BuiltObject*, float, float) override {}
  void SetParticleDirection(Brenlow::BuiltObject*, std::uint32_t) override {}
  void SetParticleStartingScale(Brenlow::BuiltObject*, const std::array<float, 4>&) override {}
  void SetParticleEndingScale(Brenlow::BuiltObject*, const std::array<float, 4>&) override {}
  void SetUseLocalCoordinates(Brenlow::BuiltObject*, bool) override {}
  void WarmUp(Brenlow::BuiltObject*, float) override {}
  void AddGameObject(std::uint32_t, Brenlow::BuiltObject*) override {}
};

void BM_RecipesOnNullApi(benchmark::State& state) {
  const auto& data = Brenlow::StageContentBenchFixture().Data();
  NullApi api;
  const auto start = Clock::now();
  for (auto _ : state) {
    for (const auto& layer : data.layers) {
      for (const auto& row : layer.objects) {
        benchmark::DoNotOptimize(Brenlow::BuildObject(api, layer.index, layer.hud, row));
      }
    }
  }
  PerObject(state, start);
}
BENCHMARK(BM_RecipesOnNullApi)->Unit(benchmark::kMicrosecond);

// One rule question as the physics side asks it for every contact point,
// over the fixture's tables: a pair with rows, a pair without, a geometry hit.
void BM_RuleQuestion(benchmark::State& state) {
  const Brenlow::CollisionRuleSet& rules = Brenlow::StageContentBenchFixture().Rules();
  const std::string_view names[] = {"player", "ice", "redball", "door4", "skeleton", "erase"};
  std::size_t i = 0;
  for (auto _ : state) {
    float restitution = 0.3f, friction = 0.5f;
    bool oneWay = false;
    const std::string_view& a = names[i % 6];
    const std::string_view& b = names[(i / 6) % 6];
    benchmark::DoNotOptimize(rules.Evaluate(a, (i & 7) == 7 ? nullptr : &b, &restitution, &friction, oneWay));
    ++i;
  }
}
BENCHMARK(BM_RuleQuestion);

}  // namespace

BENCHMARK_MAIN();
