// Narrow-phase pair tests at their worst case: fast objects that come close
// without touching, so every one of the 20 sub-steps runs.
//   BM_BoxAgainstStaticSegments/N: a box of four segments (fronts outward)
//   sweeping 30 units past N static segments that it never reaches; one
//   pair test is one TestMovingStaticSegment call.
//   BM_BoxLandingOnStaticSegment: the same box landing on one segment (the
//   record is committed in the sub-step of contact; results cleared per run).
//   BM_MovingCircles: 100 circles of radius 0.4 in a column one unit apart,
//   moving side by side; every pair (4,950) through TestGeometricPair.
// Counters: ns per pair test ("pair_test") and per shape pair and sub-step
// ("shape_pair_step"). Nothing is allocated in the timed loops once the
// record arrays exist.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_NarrowPhase.h"
#include "collision2d/Collision_StaticPrimitives.h"

namespace {

using namespace Collision2D;
using Math::Vector2D;

struct Body {
  CollisionFrame frame;
  CollisionAnimation animation;
  CollisionActor actor;
  DynamicObject object;

  Body() {
    frame.SetBoundingRectangle(HvxRect(10, -10, 10, -10), false);
    object.collisionType = 1;
  }
  void Place(Vector2D from, Vector2D to) {
    if (!object.GetCollisionActor()) {
      animation.AddCollisionFrame(&frame);
      actor.AddCollisionAnimation(&animation);
      object.AddCollisionData(&actor, 0, 0);
    }
    object.oldPosition = from;
    object.position = to;
    object.Update();
  }
};

// Clockwise outline: every front faces outward.
void OutlineBox(Body& body, float half) {
  const Vector2D bl(-half, -half), br(half, -half), tr(half, half), tl(-half, half);
  body.frame.AddLineSegment(bl, tl, 1, false);
  body.frame.AddLineSegment(tl, tr, 2, false);
  body.frame.AddLineSegment(tr, br, 3, false);
  body.frame.AddLineSegment(br, bl, 4, false);
}

std::vector<std::unique_ptr<StaticCollisionLineSegment>> Statics(int count, float y) {
  std::vector<std::unique_ptr<StaticCollisionLineSegment>> statics;
  for (int i = 0; i < count; ++i) {
    auto s = std::make_unique<StaticCollisionLineSegment>();
    const float x = -50.0f + 100.0f * static_cast<float>(i) / static_cast<float>(count);
    s->SetShape(new Math::LineSegment2D(Vector2D(x, y), Vector2D(x + 3.0f, y)));
    statics.push_back(std::move(s));
  }
  return statics;
}

void BM_BoxAgainstStaticSegments(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Body box;
  OutlineBox(box, 5.0f);
  box.Place({-15, 20}, {15, 20});  // 30 units: 20 sub-steps, 10 above the segments
  const auto statics = Statics(count, 0.0f);
  const std::uint8_t layer = 0;
  for (auto _ : state) {
    for (const auto& s : statics) TestMovingStaticSegment(box.object, *s, &layer);
    benchmark::DoNotOptimize(box.object.stepPosition);
  }
  if (box.object.collisionResults.staticLineSegmentHits.Used() != 0) state.SkipWithError("unexpected contact");
  const double tests = static_cast<double>(state.iterations()) * count;
  state.counters["pair_test"] = benchmark::Counter(tests, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["shape_pair_step"] =
      benchmark::Counter(tests * 4 * box.object.interpolationSteps,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BoxAgainstStaticSegments)->Arg(1)->Arg(10)->Arg(100)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_BoxLandingOnStaticSegment(benchmark::State& state) {
  Body box;
  OutlineBox(box, 5.0f);
  box.Place({0, 30}, {0, 0});  // 20 sub-steps; the bottom edge lands in sub-step 17
  StaticCollisionLineSegment floor;
  floor.SetShape(new Math::LineSegment2D(Vector2D(-50, 0), Vector2D(50, 0)));
  const std::uint8_t layer = 0;
  for (auto _ : state) {
    box.object.collisionResults.Clear();
    TestMovingStaticSegment(box.object, floor, &layer);
  }
  if (box.object.collisionResults.staticLineSegmentHits.Used() != 1) state.SkipWithError("expected one contact");
  state.counters["pair_test"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BoxLandingOnStaticSegment)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_MovingCircles(benchmark::State& state) {
  constexpr int kCount = 100;
  std::vector<std::unique_ptr<Body>> bodies;
  for (int i = 0; i < kCount; ++i) {
    auto body = std::make_unique<Body>();
    body->frame.AddCircle({0, 0}, 0.4f, 1, false);
    // A column one unit apart (0.2 between neighbours), all moving 25 units
    // across it: close, never touching.
    const Vector2D at(0.0f, static_cast<float>(i));
    body->Place(at, at + Vector2D(25, 0));
    body->object.slot = static_cast<std::uint32_t>(i + 1);
    bodies.push_back(std::move(body));
  }
  const std::uint8_t layer = 0;
  std::int64_t pairs = 0;
  for (auto _ : state) {
    for (int i = 0; i < kCount; ++i) {
      for (int j = i + 1; j < kCount; ++j) TestGeometricPair(bodies[i]->object, bodies[j]->object, layer);
    }
    pairs += kCount * (kCount - 1) / 2;
  }
  for (const auto& body : bodies) {
    if (body->object.collisionResults.geometricHits.Used() != 0) state.SkipWithError("unexpected contact");
  }
  state.counters["pair_test"] =
      benchmark::Counter(static_cast<double>(pairs), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["shape_pair_step"] = benchmark::Counter(static_cast<double>(pairs) * 20,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MovingCircles)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
