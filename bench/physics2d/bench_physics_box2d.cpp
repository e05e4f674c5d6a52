// The same pyramids in Box2D with the same velocity iterations, for an
// order-of-magnitude comparison only: the models differ (the engine solves
// twice a frame and keeps per-side duplicate contacts).

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <memory>
#include <vector>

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

}  // namespace

BENCHMARK(BM_Box2DStep)->Arg(10)->Arg(50)->Arg(200)->Unit(benchmark::kMicrosecond)->Repetitions(5)
    ->ComputeStatistics("min", Minimum)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
