// The solver's row schedule and the engine's contact bookkeeping are speed
// work only: every pose must stay the same to the bit. The hashes below were
// recorded with the plain row-by-row sweep and the all-pairs contact
// matching (resting contacts let go once their bodies have moved apart); a
// change of either that alters a single rounding shows here.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "physics2d/Physics2D_JointNail.h"
#include "tests/physics2d/BoxSceneSupport.h"
#include "tests/physics2d/PhysicsTestSupport.h"

using namespace Physics2D;
using PhysicsTest::BoxScene;

namespace {

class PoseHash {
public:
  void Mix(float value) {
    hash_ ^= PhysicsTest::Bits(value);
    hash_ *= 1099511628211ull;
  }
  void Mix(const RigidBody& body) {
    Mix(body.GetPosition().x);
    Mix(body.GetPosition().y);
    Mix(body.GetOrientationRadians());
    Mix(body.GetVelocity().x);
    Mix(body.GetVelocity().y);
  }
  std::uint64_t Value() const { return hash_; }

private:
  std::uint64_t hash_ = 1469598103934665603ull;
};

// A pyramid whose boxes each rest on two others: rows of many contacts share
// bodies, so any reordering of dependent rows changes the result.
std::uint64_t PyramidHash(int boxes, int frames) {
  BoxScene scene;
  scene.AddPyramid(boxes);
  // A nudge, so that the pyramid is not perfectly symmetric.
  scene.Engine().SetRigidBodyVelocity(scene.Ids().back(), Math::Vector2D(3.0f, 0.0f));
  PoseHash hash;
  for (int frame = 0; frame < frames; ++frame) {
    scene.Frame();
    for (std::uint32_t id : scene.Ids()) hash.Mix(*scene.Body(id));
  }
  return hash.Value();
}

// A chain of turning bodies hung from the static body by hinges, the last
// link also resting in contact on the ground: joint rows and contact rows
// share bodies, and the bodies have inertia.
std::uint64_t ChainHash(int frames) {
  PhysicsEngine engine;
  engine.SetAccuracy(40);
  std::vector<std::uint32_t> ids;
  std::uint32_t previous = 0;
  for (int i = 0; i < 6; ++i) {
    auto body = PhysicsTest::MakeBody(1.0f + 0.25f * i, 0.5f);
    body->SetPosition(Math::Vector2D(1.0f * (i + 1), 2.0f));
    const std::uint32_t id = engine.AddRigidBody(body);
    const Math::Vector2D pin(1.0f * i + 0.5f, 2.0f);
    engine.AddJoint(previous, id, Core::SmartPtr<Joint>(HVX_NEW JointHinge(pin, pin, Math::Vector2D(1.0f, 0.0f), 0.0f,
                                                                            0.0f, 60.0f, 0.2f)));
    ids.push_back(id);
    previous = id;
  }
  struct Ground {
    std::vector<std::uint32_t>* ids;
    static void Add(PhysicsEngine* e, void* data) {
      for (std::uint32_t id : *static_cast<Ground*>(data)->ids) {
        RigidBody* body = e->GetRigidBody(id).Get();
        const Math::Vector2D p = body->GetPosition();
        const float depth = 1.5f - p.y;
        if (depth <= 0.0f) continue;
        for (float dx : {-0.25f, 0.25f}) {
          e->AddContact(id, 0, Core::SmartPtr<Contact>(HVX_NEW Contact(Math::Vector2D(p.x + dx, 1.25f),
                                                                       Math::Vector2D(0.0f, 1.0f), p, Math::Vector2D(),
                                                                       depth, 0.2f, 0.6f, 0)));
        }
      }
    }
  } ground{&ids};
  engine.SetContactListUpdate(&Ground::Add);
  engine.SetContactListUpdateData(&ground);
  PoseHash hash;
  int contactFrames = 0;
  for (int frame = 0; frame < frames; ++frame) {
    for (std::uint32_t id : ids) {
      Math::Vector2D v;
      engine.GetRigidBodyVelocity(id, v);
      engine.SetRigidBodyVelocity(id, v + Math::Vector2D(0.0f, -9.8f / 60.0f));
    }
    engine.Update(1.0f / 60.0f);
    engine.PostCollisionUpdate(1.0f / 60.0f);
    for (std::uint32_t id : ids) hash.Mix(*engine.GetRigidBody(id));
    contactFrames += engine.GetContacts().empty() ? 0 : 1;
  }
  EXPECT_GT(contactFrames, frames / 4) << "the chain must rest on the ground";
  return hash.Value();
}

// Columns of boxes standing apart on the ground: each column is a group of
// its own that keeps changing, so the post-collision solves sweep several
// columns together. Returns the pose hash and the most groups swept
// together in one solve.
std::pair<std::uint64_t, std::uint32_t> ColumnsHash(bool levelSchedule, int frames) {
  BoxScene scene;
  scene.Engine().GetSolver().SetLevelSchedule(levelSchedule);
  for (int column = 0; column < 6; ++column) {
    for (int row = 0; row < 5; ++row) scene.AddBox(40.0f * column, 16.0f + 32.0f * row);
  }
  scene.Engine().SetRigidBodyVelocity(scene.Ids().back(), Math::Vector2D(3.0f, 0.0f));
  PoseHash hash;
  std::uint32_t bundled = 0;
  for (int frame = 0; frame < frames; ++frame) {
    scene.Frame();
    bundled = std::max(bundled, scene.Engine().GetSolver().GetLastBundledGroupCount());
    for (std::uint32_t id : scene.Ids()) hash.Mix(*scene.Body(id));
  }
  return {hash.Value(), bundled};
}

class Schedule : public PhysicsTest::PhysicsFixture {};

}  // namespace

TEST_F(Schedule, ColumnsSweptTogetherGiveTheRowOrdersPoses) {
  const auto plain = ColumnsHash(false, 60);
  const auto levels = ColumnsHash(true, 60);
  EXPECT_EQ(levels.first, plain.first);
  EXPECT_GT(levels.second, 1u);
}

TEST_F(Schedule, PosesMatchThoseOfThePlainSweepBitForBit) {
  struct Case {
    const char* scene;
    std::uint64_t (*run)();
    std::uint64_t expected;
  } cases[] = {
      {"pyramid of 21", [] { return PyramidHash(21, 120); }, 2922656866322243575ull},
      {"pyramid of 55", [] { return PyramidHash(55, 60); }, 4994517687290545489ull},
      {"hinged chain", [] { return ChainHash(240); }, 9103448229762924755ull},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.run(), c.expected) << c.scene;
  }
}

namespace {

struct SolveResult {
  std::vector<std::uint32_t> bits;  // accumulators, then forces, then bounds
  std::uint32_t levels = 0;
};

// How many bodies and rows at most, whether the bodies turn, and whether
// one row's target is so large that its step leaves the float range.
struct RandomRows {
  std::uint32_t bodies = 8;
  std::uint32_t rows = 60;
  bool turning = true;
  bool hugeTarget = false;
};

// Random rows between a few bodies, some of them without mass, with force
// bounds that point backwards and forwards: solved once in each order.
SolveResult SolveRandomRows(std::uint32_t seed, bool levelSchedule, bool warmStart, const RandomRows& shape = {},
                            std::uint32_t* packetRows = nullptr) {
  PhysicsEngine engine;  // owns the static body
  engine.Update(1.0f / 60.0f);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  const std::uint32_t bodyCount = 2 + random() % shape.bodies;
  const std::uint32_t rowCount = 1 + random() % shape.rows;
  std::vector<Core::SmartPtr<RigidBody>> bodies;
  for (std::uint32_t k = 0; k < bodyCount; ++k) {
    const bool heavy = random() % 4 == 0;  // no inverse mass
    const float inertia = heavy || !shape.turning ? 0.0f : 0.25f;
    bodies.push_back(PhysicsTest::MakeBody(heavy ? 0.0f : 0.5f + (random() % 4), inertia));
    bodies.back()->SetVelocity(Math::Vector2D(value(random), value(random)));
  }
  ConstraintSolver solver;
  solver.SetIterations(25);
  solver.SetLevelSchedule(levelSchedule);
  solver.SetWarmStart(warmStart);
  for (int pass = 0; pass < 2; ++pass) {  // the second pass starts warm
    solver.Prepare(rowCount, bodyCount);
    for (std::uint32_t k = 0; k < bodyCount; ++k) bodies[k]->SetAccumulator(solver.GetAccumulator(k));
    std::mt19937 rows(seed + 1000u * pass);
    RowViews v = solver.GetRowViews(0, rowCount);
    for (std::uint32_t i = 0; i < rowCount; ++i) {
      ConstraintRow& row = solver.GetRow(i);
      const std::uint32_t first = rows() % bodyCount;
      std::uint32_t second = rows() % bodyCount;
      row.firstBody = bodies[first];
      row.secondBody = rows() % 5 == 0 ? Core::SmartPtr<RigidBody>(engine.GetOwnStaticBody()) : bodies[second];
      for (int k = 0; k < 6; ++k) v.jacobian[6 * i + k] = value(rows);
      v.target[i] = value(rows);
      v.cfm[i] = rows() % 3 == 0 ? 0.01f : 0.0f;
      v.lower[i] = rows() % 2 ? 0.0f : -1.0f;
      v.upper[i] = PhysicsEngine::GetPlusInfinity();
      if (rows() % 3 == 0) {
        row.frictionRow = static_cast<std::int32_t>(rows() % rowCount);  // earlier, itself or later
        row.frictionCoefficient = 0.5f;
      }
    }
    if (shape.hugeTarget) v.target[rows() % rowCount] = 3e38f;
    solver.Solve(PhysicsEngine::GetStepContext());
    if (packetRows) *packetRows += solver.GetLastPacketRowCount();
  }
  SolveResult result;
  for (std::uint32_t k = 0; k < 3 * bodyCount; ++k) result.bits.push_back(PhysicsTest::Bits(solver.GetAccumulator(0)[k]));
  for (std::uint32_t i = 0; i < rowCount; ++i) {
    result.bits.push_back(PhysicsTest::Bits(solver.GetLambda(i)));
    result.bits.push_back(PhysicsTest::Bits(solver.GetLower(i)));
    result.bits.push_back(PhysicsTest::Bits(solver.GetUpper(i)));
  }
  result.levels = solver.GetLastLevelCount();
  for (auto& body : bodies) body->SetAccumulator(nullptr);
  return result;
}

}  // namespace

TEST_F(Schedule, LevelOrderGivesTheRowOrdersResultBitForBit) {
  std::uint32_t reordered = 0;
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    for (bool warm : {false, true}) {
      const SolveResult plain = SolveRandomRows(seed, false, warm);
      const SolveResult levels = SolveRandomRows(seed, true, warm);
      ASSERT_EQ(plain.levels, 0u);
      ASSERT_GT(levels.levels, 0u) << "seed " << seed;
      ASSERT_EQ(plain.bits, levels.bits) << "seed " << seed << (warm ? ", warm" : "");
      if (levels.levels > 1) ++reordered;
    }
  }
  EXPECT_GT(reordered, 100u);  // the schedule did change the order
}

// Bodies that cannot turn, and the static body, keep some accumulator
// values at +0 throughout: their rows skip those values, and many such rows
// of one level are swept four at a time. Neither may change a bit, nor may
// a step past the float range, after which every row is swept in full.
TEST_F(Schedule, RowsThatSkipValuesThatStayGiveTheRowOrdersBits) {
  struct Case {
    const char* rows;
    RandomRows shape;
  } cases[] = {
      {"few bodies that turn", {8, 60, true, false}},
      {"few bodies that do not turn", {8, 60, false, false}},
      {"many bodies that do not turn", {40, 400, false, false}},
      {"many bodies that do not turn, one huge target", {40, 400, false, true}},
      {"many bodies that turn, one huge target", {40, 400, true, true}},
  };
  std::uint32_t packetRows = 0;
  for (const Case& c : cases) {
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
      for (bool warm : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.rows << ", seed " << seed << (warm ? ", warm" : ""));
        const SolveResult plain = SolveRandomRows(seed, false, warm, c.shape);
        const SolveResult levels = SolveRandomRows(seed, true, warm, c.shape, &packetRows);
        ASSERT_EQ(plain.bits, levels.bits);
      }
    }
  }
  EXPECT_GT(packetRows, 0u);  // the rows four at a time were swept
}

TEST_F(Schedule, AnAccumulatorOutsideTheSolverFallsBackToRowOrder) {
  PhysicsEngine engine;
  engine.Update(1.0f / 60.0f);
  auto a = PhysicsTest::MakeBody();
  a->SetVelocity(Math::Vector2D(2.0f, 0.0f));
  float elsewhere[3] = {0.0f, 0.0f, 0.0f};
  ConstraintSolver& solver = engine.GetSolver();
  solver.Prepare(1, 2);
  solver.GetRow(0).firstBody = a;
  solver.GetRow(0).secondBody = engine.GetOwnStaticBody();
  RowViews v = solver.GetRowViews(0, 1);
  v.jacobian[0] = 1.0f;
  v.lower[0] = PhysicsEngine::GetMinusInfinity();
  v.upper[0] = PhysicsEngine::GetPlusInfinity();
  a->SetAccumulator(elsewhere);
  solver.Solve(PhysicsEngine::GetStepContext());
  EXPECT_EQ(solver.GetLastLevelCount(), 0u);
  EXPECT_NEAR(elsewhere[0], -2.0f * 60.0f, 1e-3f);  // -v / h
  a->SetAccumulator(nullptr);
}

namespace {

struct GroupedSolve {
  std::vector<std::uint32_t> bits;  // accumulators, then forces and bounds
  std::uint64_t rowUpdates = 0;
  std::uint32_t groups = 0;
  std::uint32_t sweeps = 0;
  std::uint32_t bundled = 0;  // most groups of one solve swept together with others
};

// Independent groups of rows, each on bodies of its own: some settle in a
// sweep or two (a body pushed against the static body, its friction row
// bounded by the normal row), others are random rows between three bodies
// that keep changing for many sweeps. hugeTarget puts a target into one
// row whose step leaves the float range.
// `passes` solves the same rows again, their targets scaled each time, so
// that a later solve knows which groups kept changing in the one before.
GroupedSolve SolveGroups(std::uint32_t seed, bool levelSchedule, bool hugeTarget, std::uint32_t passes = 1,
                         bool turning = true) {
  PhysicsEngine engine;  // owns the static body
  engine.Update(1.0f / 60.0f);
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  constexpr std::uint32_t kGroups = 6, kBodiesPerGroup = 3, kRowsPerGroup = 8;
  constexpr std::uint32_t kBodies = kGroups * kBodiesPerGroup, kRows = kGroups * kRowsPerGroup;
  std::vector<Core::SmartPtr<RigidBody>> bodies;
  for (std::uint32_t k = 0; k < kBodies; ++k) {
    bodies.push_back(PhysicsTest::MakeBody(0.5f + static_cast<float>(random() % 4), turning ? 0.25f : 0.0f));
    bodies.back()->SetVelocity(Math::Vector2D(value(random), value(random)));
  }
  ConstraintSolver solver;
  solver.SetIterations(120);
  solver.SetLevelSchedule(levelSchedule);
  GroupedSolve result;
  for (std::uint32_t pass = 0; pass < passes; ++pass) {
    std::mt19937 rows(seed + 1);  // the same rows every pass
    solver.Prepare(kRows, kBodies);
    for (std::uint32_t k = 0; k < kBodies; ++k) bodies[k]->SetAccumulator(solver.GetAccumulator(k));
    RowViews v = solver.GetRowViews(0, kRows);
    // Rows of the groups interleaved, as contacts of a frame come.
    for (std::uint32_t i = 0; i < kRows; ++i) {
      const std::uint32_t group = i % kGroups;
      const std::uint32_t base = group * kBodiesPerGroup;
      ConstraintRow& row = solver.GetRow(i);
      v.upper[i] = PhysicsEngine::GetPlusInfinity();
      if (group % 2 == 0) {  // settles: one body against the static body
        row.firstBody = bodies[base];
        row.secondBody = engine.GetOwnStaticBody();
        const bool normal = (i / kGroups) % 2 == 0;
        v.jacobian[6 * i + (normal ? 1 : 0)] = 1.0f;
        v.lower[i] = normal ? 0.0f : -1.0f;
        if (!normal) {
          row.frictionRow = static_cast<std::int32_t>(i - kGroups);
          row.frictionCoefficient = 0.5f;
        }
      } else {  // keeps moving
        row.firstBody = bodies[base + rows() % kBodiesPerGroup];
        row.secondBody = bodies[base + rows() % kBodiesPerGroup];
        for (int k = 0; k < 6; ++k) v.jacobian[6 * i + k] = value(rows);
        v.target[i] = value(rows);
        v.lower[i] = rows() % 2 ? 0.0f : -1.0f;
      }
    }
    if (hugeTarget) v.target[kGroups + 1] = 3e38f;
    for (std::uint32_t i = 0; i < kRows; ++i) v.target[i] = v.target[i] * static_cast<float>(1 + pass);
    solver.Solve(PhysicsEngine::GetStepContext());
    result.bundled = std::max(result.bundled, solver.GetLastBundledGroupCount());
  }
  for (std::uint32_t k = 0; k < 3 * kBodies; ++k) result.bits.push_back(PhysicsTest::Bits(solver.GetAccumulator(0)[k]));
  for (std::uint32_t i = 0; i < kRows; ++i) {
    result.bits.push_back(PhysicsTest::Bits(solver.GetLambda(i)));
    result.bits.push_back(PhysicsTest::Bits(solver.GetLower(i)));
    result.bits.push_back(PhysicsTest::Bits(solver.GetUpper(i)));
  }
  result.rowUpdates = solver.GetLastRowUpdates();
  result.groups = solver.GetLastGroupCount();
  result.sweeps = solver.GetLastSweepCount();
  for (auto& body : bodies) body->SetAccumulator(nullptr);
  return result;
}

}  // namespace

// Groups stop sweeping once a sweep changes nothing; the result must still
// be that of every row swept every time, and a step past the float range
// (which may reach the slots all groups share) must not let the groups'
// order show.
TEST_F(Schedule, GroupsThatSettleStopEarlyWithTheRowOrdersBits) {
  constexpr std::uint64_t kAllUpdates = 48u * 120u;
  std::uint32_t stoppedEarly = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    for (bool huge : {false, true}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << (huge ? ", huge target" : ""));
      const GroupedSolve plain = SolveGroups(seed, false, huge);
      const GroupedSolve grouped = SolveGroups(seed, true, huge);
      ASSERT_EQ(plain.bits, grouped.bits);
      EXPECT_EQ(grouped.sweeps, 120u);
      EXPECT_GE(grouped.groups, 6u);  // a random group may fall apart in two
      if (huge) {
        EXPECT_EQ(grouped.rowUpdates, kAllUpdates);
      } else {
        EXPECT_LE(grouped.rowUpdates, kAllUpdates);
        if (grouped.rowUpdates < kAllUpdates) ++stoppedEarly;
      }
    }
  }
  EXPECT_EQ(stoppedEarly, 40u);  // the settling groups always stop early
}

// Groups that kept changing through every sweep of one solve are swept
// together in the next solve of the same kind, their rows of one level
// mixed (and, for bodies that cannot turn, four at a time): the bits must
// be the row order's, and the groups that settle must still stop early.
TEST_F(Schedule, GroupsThatKeptChangingAreSweptTogetherWithTheRowOrdersBits) {
  constexpr std::uint64_t kAllUpdates = 48u * 120u;
  std::uint32_t bundledSolves = 0;
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    for (bool turning : {true, false}) {
      for (bool huge : {false, true}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed << (turning ? "" : ", not turning")
                                        << (huge ? ", huge target" : ""));
        const GroupedSolve plain = SolveGroups(seed, false, huge, 3, turning);
        const GroupedSolve grouped = SolveGroups(seed, true, huge, 3, turning);
        ASSERT_EQ(plain.bits, grouped.bits);
        if (!huge) {
          EXPECT_LT(grouped.rowUpdates, kAllUpdates);
          if (grouped.bundled > 1) ++bundledSolves;
        }
      }
    }
  }
  EXPECT_GT(bundledSolves, 40u);
}

namespace {

// Rows of a fixed count between four bodies; `moved` puts the second side
// of one row on another body, `bound` bounds another row's force by row 0.
struct KeptScheduleSolve {
  std::vector<std::uint32_t> bits;
  bool reused = false;
};

void FillRows(ConstraintSolver& solver, std::vector<Core::SmartPtr<RigidBody>>& bodies, bool moved, bool bound) {
  constexpr std::uint32_t kRows = 12;
  solver.Prepare(kRows, static_cast<std::uint32_t>(bodies.size()));
  for (std::uint32_t k = 0; k < bodies.size(); ++k) bodies[k]->SetAccumulator(solver.GetAccumulator(k));
  RowViews v = solver.GetRowViews(0, kRows);
  std::mt19937 random(7);
  std::uniform_real_distribution<float> value(-2.0f, 2.0f);
  for (std::uint32_t i = 0; i < kRows; ++i) {
    ConstraintRow& row = solver.GetRow(i);
    row.firstBody = bodies[i % 2];
    row.secondBody = bodies[2 + (i / 2) % 2];
    for (int k = 0; k < 6; ++k) v.jacobian[6 * i + k] = value(random);
    v.target[i] = value(random);
    v.lower[i] = -1.0f;
    v.upper[i] = PhysicsEngine::GetPlusInfinity();
  }
  if (moved) solver.GetRow(5).secondBody = bodies[0];
  if (bound) {
    solver.GetRow(9).frictionRow = 0;
    solver.GetRow(9).frictionCoefficient = 0.5f;
  }
}

KeptScheduleSolve SolveAfter(bool movedBefore, bool boundBefore, bool moved, bool bound, bool levelSchedule) {
  PhysicsEngine engine;
  engine.Update(1.0f / 60.0f);
  std::vector<Core::SmartPtr<RigidBody>> bodies;
  for (int k = 0; k < 4; ++k) {
    bodies.push_back(PhysicsTest::MakeBody(1.0f + static_cast<float>(k), 0.5f));
    bodies.back()->SetVelocity(Math::Vector2D(0.5f * static_cast<float>(k), -1.0f));
  }
  ConstraintSolver solver;
  solver.SetIterations(30);
  solver.SetLevelSchedule(levelSchedule);
  FillRows(solver, bodies, movedBefore, boundBefore);
  solver.Solve(PhysicsEngine::GetStepContext());
  FillRows(solver, bodies, moved, bound);
  solver.Solve(PhysicsEngine::GetStepContext());
  KeptScheduleSolve result;
  for (std::uint32_t k = 0; k < 12; ++k) result.bits.push_back(PhysicsTest::Bits(solver.GetAccumulator(0)[k]));
  for (std::uint32_t i = 0; i < 12; ++i) {
    result.bits.push_back(PhysicsTest::Bits(solver.GetLambda(i)));
    result.bits.push_back(PhysicsTest::Bits(solver.GetUpper(i)));
  }
  result.reused = solver.GetLastScheduleReused();
  for (auto& body : bodies) body->SetAccumulator(nullptr);
  return result;
}

}  // namespace

// The schedule of one solve is kept for the next when its rows touch the
// same bodies; a row moved to another body or newly bounded by another
// row must not be swept in the old order.
TEST_F(Schedule, AKeptScheduleGivesTheRowOrdersBits) {
  struct Case {
    const char* change;
    bool movedBefore, boundBefore, moved, bound;
    bool reused;
  } cases[] = {
      {"nothing", false, false, false, false, true},
      {"nothing, bounded", false, true, false, true, true},
      {"a row moved to another body", false, false, true, false, false},
      {"a row moved back", true, false, false, false, false},
      {"a row newly bounded", false, false, false, true, false},
      {"a bound dropped", false, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const KeptScheduleSolve plain = SolveAfter(c.movedBefore, c.boundBefore, c.moved, c.bound, false);
    const KeptScheduleSolve kept = SolveAfter(c.movedBefore, c.boundBefore, c.moved, c.bound, true);
    EXPECT_EQ(kept.reused, c.reused);
    EXPECT_EQ(kept.bits, plain.bits);
  }
}
