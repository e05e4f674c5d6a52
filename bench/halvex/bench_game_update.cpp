// One frame of the game's world step without a window: the level's stages
// (every object's update), the physics step, the collision pass, the
// contacts, the idle network API, the node refresh and the scene-graph
// update, drawn through a counting renderer. A realistic size (400 objects,
// a quarter of them with a collision object and a rigid body) and a stress
// size (5,000, the same quarter at the same density), so the cost per
// object shows whether the step grows linearly.
//
// Counters: median_ms and p95_ms per frame, ns_per_object (median / count),
// and node_rebuilds per frame (UpdateTransformation calls).
//
// BM_GameChain runs the same world through the rest of the chain a frame
// runs without input and GUI: the world step, then every viewport of the
// level drawn through its camera (a listener camera follows the first
// object). The frame probe times each step; the counters are the median
// microseconds per frame of: level (its own hook), layers (every object's
// update), listener, passes (the layers' second and third passes),
// physics, collision, callback (the contact callback), solve (the contacts
// it made), network, nodes, scene_graph and render (the viewports).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_HvxRect.h"
#include "core/Core_Initializer.h"
#include "engine/Engine_SceneGraph.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_HvxNet.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Viewport.h"
#include "halvex/Internal_EngineSet.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "tests/engine/RecordingRenderer.h"
#include "tests/halvex/BoxActorSupport.h"

namespace {

constexpr float kSpacing = 30.0f;
constexpr float kDt = 1.0f / 60.0f;

// A game class that moves itself a little every frame, as the game's
// object classes do through the pose setters.
class Walker : public Halvex::GameObject {
public:
  void Update(float dt) override {
    phase_ += dt;
    SetPosition(GetPositionX() + 0.2f * std::sin(phase_ * 3.0f), GetPositionY());
  }

private:
  float phase_ = 0.0f;
};

struct World {
  explicit World(int objects) : renderer(1024, 768) {
    renderer.logCalls = false;
    sceneGraph = new Engine::SceneGraph(&renderer);
    physics = new Physics2D::PhysicsEngine();
    physics->SetContactListUpdate(&Halvex::Game::ContactCallback);
    physics->SetContactListUpdateData(nullptr);
    Halvex::Internal::Engines() = {&collision, physics.Get(), nullptr, &network, sceneGraph.Get()};
    Halvex::GameObject::ResetIDCounter();

    level = new Halvex::Level();
    auto* layer = new Halvex::Layer(0.0f);
    level->AddLayer(layer);
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(objects))));
    const float extent = side * kSpacing + 200.0f;
    layer->SetCollisionProperties(Math::Vector2D(-100, -100), static_cast<int>(extent), static_cast<int>(extent), 100);
    for (int i = 0; i < objects; ++i) {
      auto* object = new Walker();
      const int column = i % side, row = i / side;
      object->SetPosition(column * kSpacing, row * kSpacing);
      // Every other column of every other row: a quarter of the objects at
      // the same density whatever the size.
      if (column % 2 == 0 && row % 2 == 0) {
        auto* dynamic = new Collision2D::DynamicObject();
        dynamic->AddCollisionData(&box.actor, 0, 0);
        dynamic->SetCollisionType(1);
        for (int z = 0; z < 256; ++z) dynamic->SetCanCollid(static_cast<std::uint8_t>(z), 1);
        object->AddCollision(dynamic, layer->GetCollisionId());
        object->AddPhysicalProperties(Physics2D::MassProperties(1, 100, {}), 0);
        object->SetVelocity(Math::Vector2D(column % 4 == 0 ? 5.0f : -5.0f, 0));
      }
      layer->AddGameObject(object);
    }
    // The level's view: a listener camera over the middle of the field and
    // one full-window viewport through it.
    auto* camera = new Halvex::Camera(45.0f);
    camera->SetPosition(side * kSpacing / 2, side * kSpacing / 2);
    layer->AddGameObject(camera);
    auto* viewport = new Halvex::Viewport(0, 0, 1024, 768);
    viewport->SetCamera(camera);
    level->AddViewport(viewport);
    // Objects are filed; the first step starts them.
    Halvex::Game::StepWorld(*level, kDt, nullptr);
  }
  ~World() {
    level->EndGameObjects();
    level->ReleaseResources();
    level.Reset();
    Halvex::Internal::Engines() = {};
    physics.Reset();
    sceneGraph.Reset();
  }

  HalvexTest::BoxActor box;
  EngineTest::RecordingRenderer renderer;
  Core::SmartPtr<Engine::SceneGraph> sceneGraph;
  Collision2D::CollisionEngine collision;
  Core::SmartPtr<Physics2D::PhysicsEngine> physics;
  Halvex::HvxNet network;
  Core::SmartPtr<Halvex::Level> level;
};

void BM_GameStep(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  World world(objects);
  std::vector<double> frameMs;
  std::uint64_t rebuilds = 0;
  for (auto _ : state) {
    const std::uint64_t before = Halvex::GameObject::GetTransformationRebuildCount();
    const auto start = std::chrono::steady_clock::now();
    Halvex::Game::StepWorld(*world.level, kDt, nullptr);
    const auto end = std::chrono::steady_clock::now();
    rebuilds += Halvex::GameObject::GetTransformationRebuildCount() - before;
    frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(frameMs.begin(), frameMs.end());
  const double median = frameMs[frameMs.size() / 2];
  const double p95 = frameMs[std::min(frameMs.size() - 1, frameMs.size() * 95 / 100)];
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = p95;
  state.counters["ns_per_object"] = median * 1e6 / objects;
  state.counters["node_rebuilds"] = static_cast<double>(rebuilds) / static_cast<double>(frameMs.size());
}

BENCHMARK(BM_GameStep)->Arg(400)->Arg(1600)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

using Halvex::FrameStage;
using Clock = std::chrono::steady_clock;

// Takes the time of every mark of one frame.
class TimingProbe : public Halvex::FrameProbe {
public:
  void OnStage(FrameStage stage) override { at[static_cast<std::size_t>(stage)] = Clock::now(); }
  double Micros(FrameStage from, FrameStage to) const {
    return std::chrono::duration<double, std::micro>(at[static_cast<std::size_t>(to)] -
                                                     at[static_cast<std::size_t>(from)])
        .count();
  }
  std::array<Clock::time_point, 64> at{};
};

struct StageSpan {
  const char* name;
  FrameStage from, to;
};

constexpr StageSpan kSpans[] = {
    {"level", FrameStage::kLevel, FrameStage::kLayers},
    {"layers", FrameStage::kLayers, FrameStage::kListener},
    {"listener", FrameStage::kListener, FrameStage::kPasses},
    {"passes", FrameStage::kPasses, FrameStage::kPhysics},
    {"physics", FrameStage::kPhysics, FrameStage::kCollision},
    {"collision", FrameStage::kCollision, FrameStage::kContacts},
    {"callback", FrameStage::kContactCallback, FrameStage::kContactSolve},
    {"solve", FrameStage::kContactSolve, FrameStage::kNetwork},
    {"network", FrameStage::kNetwork, FrameStage::kNodes},
    {"nodes", FrameStage::kNodes, FrameStage::kSceneGraph},
    {"scene_graph", FrameStage::kSceneGraph, FrameStage::kRenderViewports},
    {"render", FrameStage::kRenderViewports, FrameStage::kFrameEnd},
};

double Median(std::vector<double>& values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_GameChain(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  World world(objects);
  TimingProbe probe;
  Halvex::Game::SetFrameProbe(&probe);
  std::vector<double> frameMs;
  std::vector<std::vector<double>> spans(std::size(kSpans));
  for (auto _ : state) {
    const auto start = Clock::now();
    Halvex::Game::StepWorld(*world.level, kDt, nullptr);
    probe.OnStage(FrameStage::kRenderViewports);
    world.level->RenderViewports(kDt);
    probe.OnStage(FrameStage::kFrameEnd);
    frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    for (std::size_t i = 0; i < std::size(kSpans); ++i) spans[i].push_back(probe.Micros(kSpans[i].from, kSpans[i].to));
  }
  Halvex::Game::SetFrameProbe(nullptr);
  std::sort(frameMs.begin(), frameMs.end());
  state.counters["median_ms"] = frameMs[frameMs.size() / 2];
  state.counters["p95_ms"] = frameMs[std::min(frameMs.size() - 1, frameMs.size() * 95 / 100)];
  for (std::size_t i = 0; i < std::size(kSpans); ++i) state.counters[kSpans[i].name] = Median(spans[i]);
}

BENCHMARK(BM_GameChain)->Arg(400)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
  Core::Initializer core;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
