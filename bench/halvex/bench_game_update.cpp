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

#include <benchmark/benchmark.h>

#include <algorithm>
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
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_HvxNet.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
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

}  // namespace

int main(int argc, char** argv) {
  Core::Initializer core;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
