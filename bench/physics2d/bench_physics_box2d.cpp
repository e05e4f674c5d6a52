// The four scenes of the comparison (a pyramid of 20 rows, 100 and 400
// boxes in a U, 200 circles in a U) in both engines with the same velocity
// iterations. The models
// differ (the engine solves twice a frame and keeps per-side duplicate
// contacts), so whole steps compare badly; what compares is the cost of one
// constraint row in one sweep: the engine's velocity step divided by its
// rows and iterations, against Box2D's whole step divided by its contact
// rows (a normal and a friction row per manifold point) and iterations.
// Both figures carry more than the sweep (the engine's row building, Box2D's
// collision pass and position iterations, which weigh more): the ratio
// printed at the end is indicative, and leans in the engine's favour.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/physics2d/ComparisonSceneSupport.h"
#include "core/Core_Initializer.h"
#include "tests/physics2d/BoxScene.h"

namespace {

double Minimum(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

std::unique_ptr<b2World> Pyramid(int boxes, float half) {
  auto world = std::make_unique<b2World>(b2Vec2(0.0f, -200.0f));
  b2BodyDef groundDef;
  b2Body* ground = world->CreateBody(&groundDef);
  b2EdgeShape edge;
  edge.SetTwoSided(b2Vec2(-10000.0f, 0.0f), b2Vec2(10000.0f, 0.0f));
  ground->CreateFixture(&edge, 0.0f);
  int base = 1;
  while (base * (base + 1) / 2 < boxes) ++base;
  b2PolygonShape box;
  box.SetAsBox(half, half);
  int placed = 0;
  for (int row = 0; placed < boxes; ++row) {
    for (int i = 0; i < base - row && placed < boxes; ++i, ++placed) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.fixedRotation = true;  // inertia 0, as the engine's boxes
      def.position.Set((2.0f * half + 1.0f) * (i + 0.5f * row), half + 2.0f * half * row);
      b2FixtureDef fixture;
      fixture.shape = &box;
      fixture.density = 1.0f / (4.0f * half * half);
      fixture.friction = 0.5f;
      fixture.restitution = 0.3f;
      world->CreateBody(&def)->CreateFixture(&fixture);
    }
  }
  return world;
}

// The same bodies at the same start positions as the engine's U scene, in a
// U of edges (floor and two walls as high as the pile could ever reach).
std::unique_ptr<b2World> UWorld(const PhysicsBench::UScene& layout) {
  auto world = std::make_unique<b2World>(b2Vec2(0.0f, -200.0f));
  b2BodyDef groundDef;
  b2Body* ground = world->CreateBody(&groundDef);
  const float width = layout.Width();
  const float height = 4.0f * layout.half * (layout.count / layout.columns + 2);
  b2EdgeShape edge;
  edge.SetTwoSided(b2Vec2(0.0f, 0.0f), b2Vec2(width, 0.0f));
  ground->CreateFixture(&edge, 0.0f);
  edge.SetTwoSided(b2Vec2(0.0f, 0.0f), b2Vec2(0.0f, height));
  ground->CreateFixture(&edge, 0.0f);
  edge.SetTwoSided(b2Vec2(width, 0.0f), b2Vec2(width, height));
  ground->CreateFixture(&edge, 0.0f);

  b2PolygonShape box;
  box.SetAsBox(layout.half, layout.half);
  b2CircleShape circle;
  circle.m_radius = layout.half;
  const bool boxes = layout.shape == PhysicsBench::Shape::kBox;
  for (int i = 0; i < layout.count; ++i) {
    float x = 0.0f;
    float y = 0.0f;
    layout.Place(i, x, y);
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.fixedRotation = true;  // inertia 0, as the engine's bodies
    def.position.Set(x, y);
    b2FixtureDef fixture;
    fixture.shape = boxes ? static_cast<const b2Shape*>(&box) : &circle;
    // Mass 1, as the engine's bodies.
    fixture.density = boxes ? 1.0f / (4.0f * layout.half * layout.half)
                            : 1.0f / (b2_pi * layout.half * layout.half);
    fixture.friction = 0.5f;
    fixture.restitution = 0.3f;
    world->CreateBody(&def)->CreateFixture(&fixture);
  }
  return world;
}

void BM_Box2DStep(benchmark::State& state) {
  auto world = Pyramid(static_cast<int>(state.range(0)), 16.0f);
  for (int frame = 0; frame < 60; ++frame) world->Step(1.0f / 60.0f, 150, 3);
  for (auto _ : state) world->Step(1.0f / 60.0f, 150, 3);
  state.counters["contacts"] = world->GetContactCount();
}

constexpr int kIterations = 150;

int Box2DRows(b2World& world) {
  int rows = 0;
  for (b2Contact* contact = world.GetContactList(); contact; contact = contact->GetNext()) {
    if (contact->IsTouching()) rows += 2 * contact->GetManifold()->pointCount;
  }
  return rows;
}

// Shortest of several timed runs of `steps` calls, in nanoseconds per call.
template <class Step>
double ShortestNs(Step step, int steps) {
  double best = 1e300;
  for (int round = 0; round < 7; ++round) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < steps; ++i) step();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    best = std::min(best, took.count() / steps);
  }
  return best;
}

struct Measured {
  double engineRows = 0.0;
  double engineNs = 0.0;  // one velocity step
  int box2dRows = 0;
  double box2dNs = 0.0;  // one whole step
};

// Both engines settle for the same second, then their steps are timed.
template <class EngineScene>
Measured Measure(b2World& world, EngineScene& scene) {
  Measured m;
  for (int frame = 0; frame < 60; ++frame) world.Step(1.0f / 60.0f, kIterations, 3);
  m.box2dNs = ShortestNs([&] { world.Step(1.0f / 60.0f, kIterations, 3); }, 10);
  m.box2dRows = Box2DRows(world);
  for (int frame = 0; frame < 60; ++frame) scene.Frame();
  m.engineNs = ShortestNs([&] { scene.Engine().Update(PhysicsTest::BoxScene::kFrame); }, 10);
  m.engineRows = scene.Engine().GetSolver().GetRowCount();
  return m;
}

// Per row and sweep; the ratio is the engine's cost over Box2D's.
double Report(const char* name, const Measured& m) {
  const double box2dPerRow = m.box2dNs / (m.box2dRows * static_cast<double>(kIterations));
  const double enginePerRow = m.engineNs / (m.engineRows * kIterations);
  const double ratio = enginePerRow / box2dPerRow;
  std::printf("%-22s engine %6.0f rows %6.2f ns/row-sweep | Box2D %5d rows %6.2f ns/row-sweep | ratio %.2f\n", name,
              m.engineRows, enginePerRow, m.box2dRows, box2dPerRow, ratio);
  return ratio;
}

void ComparePyramid(const char* name, int boxes, std::vector<double>& ratios) {
  auto world = Pyramid(boxes, 16.0f);
  PhysicsTest::BoxScene scene;
  scene.AddPyramid(boxes);
  ratios.push_back(Report(name, Measure(*world, scene)));
}

void CompareU(const char* name, const PhysicsBench::UScene& layout, std::vector<double>& ratios) {
  auto world = UWorld(layout);
  PhysicsBench::ComparisonScene scene(layout);
  ratios.push_back(Report(name, Measure(*world, scene)));
}

}  // namespace

BENCHMARK(BM_Box2DStep)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ComputeStatistics("min", Minimum)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  static Core::Initializer core;
  std::vector<double> ratios;
  ComparePyramid("pyramid of 20 rows", 210, ratios);  // 210 boxes
  CompareU("100 boxes in a U", PhysicsBench::UScene{PhysicsBench::Shape::kBox, 10, 100, 16.0f}, ratios);
  CompareU("400 boxes in a U", PhysicsBench::UScene{PhysicsBench::Shape::kBox, 20, 400, 16.0f}, ratios);
  CompareU("200 circles in a U", PhysicsBench::UScene{PhysicsBench::Shape::kCircle, 10, 200, 16.0f}, ratios);
  std::printf("ratios per row and sweep (engine / Box2D):");
  for (double ratio : ratios) std::printf(" %.2f", ratio);
  std::printf("\n");
  return 0;
}
