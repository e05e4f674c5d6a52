// The four scenes of the comparison (a pyramid of 20 rows, 100 and 400
// boxes in a U, 200 circles in a U) in both engines with the same velocity
// iterations (150), timed as whole frames as each runs them: the engine's
// frame is the game's (gravity, the solve and integration, the contact
// callback, the second solve), Box2D's its Step (collision, 150 velocity
// and 3 position iterations). The models differ (the engine solves twice a
// frame and keeps per-side duplicate contacts), so what compares is the
// cost per constraint row and sweep: Box2D's frame over its contact rows
// (a normal and a friction row per manifold point) times 150, against the
// engine's frame over
//   - its nominal row-sweeps: the rows of both solves times 150, and
//   - the row updates it actually ran (a group of rows stops sweeping once
//     a sweep changes nothing, so a resting pile runs far fewer).
// Both frames carry more than the sweeps; the figures are per frame as a
// game pays for it.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/physics2d/ComparisonSceneSupport.h"
#include "core/Core_Initializer.h"
#include "tests/physics2d/BoxSceneSupport.h"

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

constexpr int kRounds = 25;
constexpr int kFramesPerRound = 4;

// The thread's own processor time: on a machine shared with other work, the
// time slices it takes are not this engine's cost.
double ThreadNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// What a round of frames cost and the work its frames did.
struct Round {
  double ns = 1e300;      // per frame
  double work[2] = {};    // per frame, of the same frames
};

// Of kRounds runs of kFramesPerRound frames, the one of the shortest mean
// frame in nanoseconds of the thread's processor time, with the work those
// very frames did: a pile that is still settling changes its rows from
// frame to frame, so work counted over other frames misstates the cost per
// row. `count(work)` adds a frame's work after the frame, outside the
// timing.
template <class Step, class Count>
Round ShortestRound(Step step, Count count) {
  Round best;
  for (int round = 0; round < kRounds; ++round) {
    Round current;
    current.ns = 0.0;
    for (int i = 0; i < kFramesPerRound; ++i) {
      const double start = ThreadNs();
      step();
      current.ns += ThreadNs() - start;
      count(current.work);
    }
    if (current.ns < best.ns * kFramesPerRound) {
      best = current;
      best.ns /= kFramesPerRound;
      for (double& work : best.work) work /= kFramesPerRound;
    }
  }
  return best;
}

struct Measured {
  double engineNs = 0.0;           // one whole frame
  double engineNominal = 0.0;      // row-sweeps per frame, both solves
  double engineRun = 0.0;          // row updates run per frame
  double box2dNs = 0.0;            // one whole step
  double box2dRows = 0.0;          // contact rows per step, of the steps timed
};

// Both engines settle for the same second, then their frames are timed.
// The engine's tally is taken inside its frame (between its two solves, a
// few loads), Box2D's rows after each step.
template <class EngineScene>
Measured Measure(b2World& world, EngineScene& scene) {
  Measured m;
  for (int frame = 0; frame < 60; ++frame) world.Step(1.0f / 60.0f, kIterations, 3);
  const Round box2d = ShortestRound([&] { world.Step(1.0f / 60.0f, kIterations, 3); },
                                    [&](double* work) { work[0] += Box2DRows(world); });
  m.box2dNs = box2d.ns;
  m.box2dRows = box2d.work[0];
  for (int frame = 0; frame < 60; ++frame) scene.Frame();
  PhysicsTest::SolveTally tally;
  const Round engine = ShortestRound([&] { scene.Frame(&tally); },
                                     [&](double* work) {
                                       work[0] += static_cast<double>(tally.nominalRowSweeps);
                                       work[1] += static_cast<double>(tally.rowUpdates);
                                       tally = PhysicsTest::SolveTally();
                                     });
  m.engineNs = engine.ns;
  m.engineNominal = engine.work[0];
  m.engineRun = engine.work[1];
  return m;
}

struct Ratios {
  double nominal = 0.0;
  double run = 0.0;
};

// The engine's cost over Box2D's, per row-sweep.
Ratios Report(const char* name, const Measured& m) {
  const double box2dPerRow = m.box2dNs / (m.box2dRows * kIterations);
  const double perNominal = m.engineNs / m.engineNominal;
  const double perRun = m.engineNs / m.engineRun;
  const Ratios ratios{perNominal / box2dPerRow, perRun / box2dPerRow};
  std::printf("%-20s engine %7.1f us/frame, %8.0f nominal row-sweeps (%5.2f ns each), %8.0f row updates run "
              "(%5.2f ns each) | Box2D %7.1f us/frame, %5.0f rows (%5.2f ns/row-sweep) | ratio %.2f nominal, %.2f run\n",
              name, m.engineNs / 1000.0, m.engineNominal, perNominal, m.engineRun, perRun, m.box2dNs / 1000.0,
              m.box2dRows, box2dPerRow, ratios.nominal, ratios.run);
  return ratios;
}

void ComparePyramid(const char* name, int boxes, std::vector<Ratios>& ratios) {
  auto world = Pyramid(boxes, 16.0f);
  PhysicsTest::BoxScene scene;
  scene.AddPyramid(boxes);
  ratios.push_back(Report(name, Measure(*world, scene)));
}

void CompareU(const char* name, const PhysicsBench::UScene& layout, std::vector<Ratios>& ratios) {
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
  std::vector<Ratios> ratios;
  ComparePyramid("pyramid of 20 rows", 210, ratios);  // 210 boxes
  CompareU("100 boxes in a U", PhysicsBench::UScene{PhysicsBench::Shape::kBox, 10, 100, 16.0f}, ratios);
  CompareU("400 boxes in a U", PhysicsBench::UScene{PhysicsBench::Shape::kBox, 20, 400, 16.0f}, ratios);
  CompareU("200 circles in a U", PhysicsBench::UScene{PhysicsBench::Shape::kCircle, 10, 200, 16.0f}, ratios);
  std::printf("ratios per nominal row-sweep (engine / Box2D):");
  for (const Ratios& ratio : ratios) std::printf(" %.2f", ratio.nominal);
  std::printf("\nratios per row update run (engine / Box2D):");
  for (const Ratios& ratio : ratios) std::printf(" %.2f", ratio.run);
  std::printf("\n");
  return 0;
}
