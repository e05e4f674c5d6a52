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
//
// BM_SpriteFrame is a sprite-heavy frame through the same chain: 300
// objects, every one with a collision object. Argument 0 makes them plain
// game objects (the baseline), 1 animated sprites whose collision object
// follows the drawn frame and flips, 2 the same sprites showing their
// collision shapes and bounding rectangles as debug lines. Extra counters:
// draws (renderer draw calls per frame) and layer_objects.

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
#include "engine/Engine_SceneGraph.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Halvex_Viewport.h"
#include "halvex/Internal_EngineSet.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "tests/common/FakeTextureSupport.h"
#include "tests/engine/RecordingRendererSupport.h"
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

// Two animations of four frames; each frame of the actor is a box of its
// own size, so the collision shapes change with the drawn frame.
struct AnimatedActor {
  Collision2D::CollisionFrame frames[2][4];
  Collision2D::CollisionAnimation animations[2];
  Collision2D::CollisionActor actor;
  AnimatedActor() {
    for (int a = 0; a < 2; ++a) {
      for (int f = 0; f < 4; ++f) {
        const float h = 8.0f + static_cast<float>(a * 4 + f);
        Collision2D::CollisionFrame& frame = frames[a][f];
        frame.SetBoundingRectangle(Collision2D::HvxRect(h, -h, h, -h), true);
        const Math::Vector2D bl(-h, -h), br(h, -h), tr(h, h), tl(-h, h);
        frame.AddLineSegment(bl, br, 1, true);
        frame.AddLineSegment(br, tr, 2, true);
        frame.AddLineSegment(tr, tl, 3, true);
        frame.AddLineSegment(tl, bl, 4, true);
        animations[a].AddCollisionFrame(&frame);
      }
      actor.AddCollisionAnimation(&animations[a]);
    }
  }
  ~AnimatedActor() {
    for (auto& animation : animations) animation.frames.clear();
    actor.animations.clear();
  }
};

// A walker that is an animated sprite and turns round now and then.
class WalkingSprite : public Halvex::Sprite {
public:
  explicit WalkingSprite(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations)
      : Halvex::Sprite(animations) {}
  void Update(float dt) override {
    phase_ += dt;
    SetPosition(GetPositionX() + 0.2f * std::sin(phase_ * 3.0f), GetPositionY());
    SetFlipHorizontal(std::sin(phase_ * 0.5f) < 0.0f);
  }

private:
  float phase_ = 0.0f;
};

// Counts the draw calls that reach the renderer.
class CountingRenderer : public EngineTest::RecordingRenderer {
public:
  using EngineTest::RecordingRenderer::RecordingRenderer;
  void Draw(std::uint32_t count) override {
    ++drawCalls;
    EngineTest::RecordingRenderer::Draw(count);
  }
  void DrawRange(std::uint32_t first, std::uint32_t last) override {
    ++drawCalls;
    EngineTest::RecordingRenderer::DrawRange(first, last);
  }
  std::uint64_t drawCalls = 0;
};

// Who lives in the world: a quarter of walkers with a collision object and
// a rigid body, or all of them with a collision object (no bodies) as plain
// game objects, animated sprites, or sprites showing their debug shapes.
enum class Population { kQuarterBodies, kColliders, kSprites, kSpritesWithDebugShapes };

struct World {
  explicit World(int objects, Population population = Population::kQuarterBodies) : renderer(1024, 768) {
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
    Core::SmartPtr<Renderer::ITexture> picture = new HalvexTest::FakeTexture(128, 64, "walk.png");
    for (int i = 0; i < objects; ++i) {
      const int column = i % side, row = i / side;
      if (population != Population::kQuarterBodies) {
        AddCollider(*layer, i, column * kSpacing, row * kSpacing, population, picture);
        continue;
      }
      auto* object = new Walker();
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
  // One object with a collision object on the animated actor.
  void AddCollider(Halvex::Layer& layer, int i, float x, float y, Population population,
                   const Core::SmartPtr<Renderer::ITexture>& picture) {
    Halvex::GameObject* object = nullptr;
    if (population == Population::kColliders) {
      object = new Walker();
    } else {
      std::vector<Core::SmartPtr<Halvex::SpriteAnimation>> animations;
      for (int a = 0; a < 2; ++a) {
        // Delays differ from sprite to sprite, so frames do not all turn at once.
        const float delay = 0.05f + 0.01f * static_cast<float>((i + a) % 7);
        animations.push_back(new Halvex::SpriteAnimation(picture, 4, 2, {delay, delay, delay, delay}));
      }
      auto* sprite = new WalkingSprite(animations);
      sprite->SetCollisionActorIndex(0);
      sprite->SetCurrentAnimationIndex(static_cast<std::uint32_t>(i % 2), true);
      sprite->Play(true);
      if (population == Population::kSpritesWithDebugShapes) {
        sprite->SetVisibleCollisionData(true);
        sprite->SetVisibleBoundingRectangle(true);
      }
      object = sprite;
    }
    object->SetPosition(x, y);
    auto* dynamic = new Collision2D::DynamicObject();
    dynamic->AddCollisionData(&animated.actor, 0, 0);
    dynamic->SetCollisionType(1);
    for (int z = 0; z < 256; ++z) dynamic->SetCanCollid(static_cast<std::uint8_t>(z), 1);
    object->AddCollision(dynamic, layer.GetCollisionId());
    layer.AddGameObject(object);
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
  AnimatedActor animated;
  CountingRenderer renderer;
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

// The frame chain over a world: its frames' times and the probe's spans.
void RunChain(benchmark::State& state, World& world, int objects) {
  TimingProbe probe;
  Halvex::Game::SetFrameProbe(&probe);
  std::vector<double> frameMs;
  std::vector<std::vector<double>> spans(std::size(kSpans));
  world.renderer.drawCalls = 0;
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
  state.counters["best_ms"] = frameMs.front();
  state.counters["median_ms"] = frameMs[frameMs.size() / 2];
  state.counters["p95_ms"] = frameMs[std::min(frameMs.size() - 1, frameMs.size() * 95 / 100)];
  state.counters["ns_per_object"] = frameMs[frameMs.size() / 2] * 1e6 / objects;
  state.counters["draws"] = static_cast<double>(world.renderer.drawCalls) / static_cast<double>(frameMs.size());
  for (std::size_t i = 0; i < std::size(kSpans); ++i) state.counters[kSpans[i].name] = Median(spans[i]);
}

void BM_GameChain(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  World world(objects);
  RunChain(state, world, objects);
}

BENCHMARK(BM_GameChain)->Arg(400)->Arg(5000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_SpriteFrame(benchmark::State& state) {
  constexpr int kObjects = 300;
  constexpr Population kKinds[] = {Population::kColliders, Population::kSprites,
                                   Population::kSpritesWithDebugShapes};
  World world(kObjects, kKinds[state.range(0)]);
  // Two more steps: the debug lines are made from the shapes of the first.
  for (int i = 0; i < 2; ++i) Halvex::Game::StepWorld(*world.level, kDt, nullptr);
  RunChain(state, world, kObjects);
  state.counters["layer_objects"] = static_cast<double>(world.level->GetLayer(0u)->GetGameObjectsCount());
}

BENCHMARK(BM_SpriteFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
