// The same pyramids in Box2D with the same velocity iterations. The models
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

// Per row and sweep, both engines on the same settled pyramid.
void CompareRowSweeps(int boxes) {
  static Core::Initializer core;
  auto world = Pyramid(boxes, 16.0f);
  for (int frame = 0; frame < 60; ++frame) world->Step(1.0f / 60.0f, kIterations, 3);
  const double box2d = ShortestNs([&] { world->Step(1.0f / 60.0f, kIterations, 3); }, 10);
  const int box2dRows = Box2DRows(*world);

  PhysicsTest::BoxScene scene;
  scene.AddPyramid(boxes);
  for (int frame = 0; frame < 60; ++frame) scene.Frame();
  const double engine = ShortestNs([&] { scene.Engine().Update(PhysicsTest::BoxScene::kFrame); }, 10);
  const double engineRows = scene.Engine().GetSolver().GetRowCount();

  const double box2dPerRow = box2d / (box2dRows * static_cast<double>(kIterations));
  const double enginePerRow = engine / (engineRows * kIterations);
  std::printf("pyramid of %4d: engine %6.0f rows %6.2f ns/row-sweep | Box2D %5d rows %6.2f ns/row-sweep | ratio %.2f\n",
              boxes, engineRows, enginePerRow, box2dRows, box2dPerRow, enginePerRow / box2dPerRow);
}

}  // namespace

BENCHMARK(BM_Box2DStep)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ComputeStatistics("min", Minimum)->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // 210 boxes: a pyramid of 20 rows.
  for (int boxes : {55, 210}) CompareRowSweeps(boxes);
  return 0;
}
