/*
 * Checks single rigid bodies first, then the constraint solver that works on pairs of them. The
 * body tests set a pose, velocity or force, take at most one step, and read the result back, often
 * comparing exact floats because the simulation must be repeatable. The solver tests fill one row
 * by hand instead of going through a joint or contact. For that the order is fixed: prepare the
 * arrays, write the row, hand each body its accumulator, solve, and finally detach the
 * accumulators. The step length and its inverse are static to the engine, so a solver test that
 * depends on them runs an update first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/Core_File.h"
#include "tests/physics2d/PhysicsTestSupport.h"

using namespace Physics2D;
using PhysicsTest::MakeBody;
using PhysicsTest::PhysicsFixture;

namespace {

// Shared by both callbacks, which append one letter per call, so the string shows which ran and in
// what order. It outlives a single test, so it is cleared before each call under examination.
std::vector<char> callbackLog;
void OnUpdate(RigidBody*, void*) { callbackLog.push_back('u'); }
void OnPostCollision(RigidBody*, void*) { callbackLog.push_back('p'); }

}  // namespace

class Bodies : public PhysicsFixture {};

TEST_F(Bodies, MassPropertiesInversesAndCopies) {
  // A mass or inertia of zero gives an inverse of zero, not infinity. Such a body then ignores
  // every force without a special case.
  MassProperties zero(0.0f, 0.0f, Math::Vector2D());
  EXPECT_EQ(zero.inverseMass, 0.0f);
  EXPECT_EQ(zero.inverseInertia, 0.0f);

  MassProperties odd(2.0f, 4.0f, Math::Vector2D(1.0f, 1.0f));
  odd.inverseMass = 7.0f;  // disagrees with the mass
  // The copy constructor works the inverse out again from the mass, 1 / 2 = 0.5, and does not take
  // over the 7.
  MassProperties copy(odd);
  EXPECT_FLOAT_EQ(copy.inverseMass, 0.5f);

  auto body = MakeBody();
  // Setting the properties on a body keeps the inverse as given, so here the 7 survives.
  body->SetMassProperties(odd);
  EXPECT_EQ(body->GetMassProperties().inverseMass, 7.0f);
}

TEST_F(Bodies, OrientationRoundTripAndPoseMatrices) {
  auto body = MakeBody();
  body->SetOrientation(90.0f);
  EXPECT_NEAR(body->GetOrientation(), 90.0f, 1e-4f);
  body->SetPosition(Math::Vector2D(3.0f, 4.0f));
  // A point one unit right of the centre turns a quarter to above it.
  const Math::Vector2D p = body->GetMatrix() * Math::Vector2D(1.0f, 0.0f);
  EXPECT_NEAR(p.x, 3.0f, 1e-5f);
  EXPECT_NEAR(p.y, 5.0f, 1e-5f);
  const Math::Vector2D back = body->GetInverseMatrix() * p;
  EXPECT_NEAR(back.x, 1.0f, 1e-5f);
  EXPECT_NEAR(back.y, 0.0f, 1e-5f);
}

namespace {

// The origin and the two unit points together determine a 2D affine matrix, so equal results for
// all three mean equal matrices. Comparing bits rather than floats also tells 0 from -0 and allows
// no tolerance.
std::vector<std::uint32_t> MatrixBits(const RigidBody& body) {
  std::vector<std::uint32_t> bits;
  for (const Math::Matrix3x3* m : {&body.GetRotationMatrix(), &body.GetMatrix(), &body.GetInverseMatrix()}) {
    for (const Math::Vector2D& p : {Math::Vector2D(0.0f, 0.0f), Math::Vector2D(1.0f, 0.0f), Math::Vector2D(0.0f, 1.0f)}) {
      const Math::Vector2D q = *m * p;
      bits.push_back(PhysicsTest::Bits(q.x));
      bits.push_back(PhysicsTest::Bits(q.y));
    }
  }
  bits.push_back(PhysicsTest::Bits(body.GetCenterOfMass().x));
  bits.push_back(PhysicsTest::Bits(body.GetCenterOfMass().y));
  return bits;
}

// Does not call UpdateTransform: a body placed by the two setters alone must already report
// matrices that fit its pose.
Core::SmartPtr<RigidBody> BodyAt(Math::Vector2D position, float degrees, Math::Vector2D centre) {
  Core::SmartPtr<RigidBody> body(HVX_NEW RigidBody(MassProperties(1.0f, 0.5f, centre), 0, nullptr, nullptr, nullptr));
  body->SetOrientation(degrees);
  body->SetPosition(position);
  return body;
}

}  // namespace

// A body keeps its matrices while its pose stays the same: every change of
// position, orientation or centre of mass must still show in them, and so
// must a pose read from a stream.
TEST_F(Bodies, PoseMatricesFollowEveryChangeOfThePose) {
  const Math::Vector2D start(1.0f, 2.0f);
  const Math::Vector2D noCentre(0.0f, 0.0f);
  // The change is applied to a body at the start pose. Position and degrees are what it should
  // then report; the centre is needed to build the comparison body, because the change may have
  // replaced it.
  struct Case {
    const char* change;
    void (*apply)(RigidBody&);
    Math::Vector2D position;
    float degrees;
    Math::Vector2D centre;
  } cases[] = {
      {"nothing", [](RigidBody& b) { b.UpdateTransform(true); }, start, 30.0f, noCentre},
      {"moved by a correction",
       [](RigidBody& b) {
         b.CorrectPose(Math::Vector2D(0.5f, 0.0f), 0.0f);
         b.UpdateTransform(true);
       },
       Math::Vector2D(1.5f, 2.0f), 30.0f, noCentre},
      {"turned by a correction",
       [](RigidBody& b) {
         // The correction takes radians while the orientation is reported in degrees: 0.25 *
         // 57.29578 is about 14.32, so the body ends near 44.32 degrees.
         b.CorrectPose(Math::Vector2D(0.0f, 0.0f), 0.25f);
         b.UpdateTransform(false);
       },
       start, 30.0f + 0.25f * 57.29578f, noCentre},
      {"centre of mass moved",
       [](RigidBody& b) {
         b.SetMassProperties(MassProperties(1.0f, 0.5f, Math::Vector2D(0.25f, 0.0f)));
         b.UpdateTransform(true);
       },
       start, 30.0f, Math::Vector2D(0.25f, 0.0f)},
      {"read from a stream, then put back where it was",
       [](RigidBody& b) {
         Core::MemoryFile out;
         // The stored body has the same angle but another position. Loading it and then moving
         // back gives the very pose held before the load, so matrices left over from the stream's
         // pose would show up in the comparison.
         BodyAt(Math::Vector2D(5.0f, -3.0f), 30.0f, Math::Vector2D())->Save(out);
         const std::vector<std::uint8_t> bytes = out.Bytes();
         Core::MemoryFile in(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
         b.Load(in);
         // A failed ASSERT leaves only this lambda; the checks in the loop below still run for the
         // case.
         ASSERT_FALSE(in.Failed());
         ASSERT_EQ(b.GetPosition().x, 5.0f);
         b.SetPosition(Math::Vector2D(1.0f, 2.0f));
       },
       start, 30.0f, noCentre},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    auto body = BodyAt(start, 30.0f, noCentre);
    c.apply(*body);
    // The same body built straight at the final pose.
    auto fresh = BodyAt(body->GetPosition(), body->GetOrientation(), c.centre);
    // The fresh body is built from the pose actually reached, not the expected one, so rounding in
    // the change itself cannot spoil the exact comparison. The expected pose is checked
    // separately, with a tolerance.
    EXPECT_EQ(MatrixBits(*body), MatrixBits(*fresh));
    EXPECT_NEAR(body->GetPosition().x, c.position.x, 1e-6f);
    EXPECT_NEAR(body->GetOrientation(), c.degrees, 1e-3f);
  }
}

TEST_F(Bodies, ZeroMassBodyIsNotMovedByForces) {
  auto body = MakeBody(0.0f, 0.0f);
  // The force is not zero, so only the zero inverse mass can keep the body at rest.
  body->AddForce(Core::SmartPtr<Force>(HVX_NEW ConstantForce(Math::Vector2D(), Math::Vector2D(5.0f, 5.0f), 0.0f, 0)));
  body->ApplyForces(0.02f);
  body->Integrate(0.02f);
  EXPECT_EQ(body->GetVelocity(), Math::Vector2D());
  EXPECT_EQ(body->GetPosition(), Math::Vector2D());
}

TEST_F(Bodies, DeadBandAppliesToTheBodyNotTheIntegrator) {
  auto body = MakeBody();
  body->SetVelocity(Math::Vector2D(1e-11f, 2.0f));
  body->Integrate(0.02f);
  // The tiny x speed is cut to zero in the body's own velocity, while the integrator's state below
  // still holds 1e-11. The y speed is far outside the band and passes unchanged.
  EXPECT_EQ(body->GetVelocity().x, 0.0f);
  EXPECT_EQ(body->GetVelocity().y, 2.0f);
  EXPECT_EQ(body->GetVelocityIntegrator()->GetState()[0], 1e-11f);
}

TEST_F(Bodies, AngularSpeedIsClampedByTheScaledLimit) {
  PhysicsEngine::SetScale(15.0f);
  // The limit is one turn per second times the scale: 2 pi * 15, about 94.25 radians per second.
  const float limit = 6.2831855f * 15.0f;  // 30 pi
  struct Case {
    float radiansPerSecond;
    float expected;
  } cases[] = {
      {200.0f, (limit * 57.29578f) * 0.017453292f},
      {-200.0f, (-limit * 57.29578f) * 0.017453292f},
      {-limit, -limit},  // exactly the limit is not changed
      {10.0f, 10.0f},
  };
  for (const auto& c : cases) {
    auto body = MakeBody(1.0f, 1.0f);
    body->SetAngularVelocity(c.radiansPerSecond * 57.29578f);
    // A reference into the integrator, so the write below changes the real state and the later
    // check sees the clamped value. Setting the speed in degrees alone could miss the limit by a
    // rounding error.
    auto& state = body->GetVelocityIntegrator()->GetState();
    state[2] = c.radiansPerSecond;  // exactly this many radians
    // A step of zero length adds no motion, which leaves the clamp as the only thing that can
    // alter the speed.
    body->Integrate(0.0f);
    EXPECT_EQ(body->GetAngularVelocityRadians(), c.expected) << c.radiansPerSecond;
    EXPECT_EQ(state[2], c.expected);
  }
  EXPECT_NEAR(limit, 94.2478f, 1e-3f);
}

TEST_F(Bodies, CallbackOrder) {
  struct Case {
    bool update;
    bool post;
    bool postCollision;
    // The fallback works one way only. An ordinary update without an update callback calls the
    // post-collision one, but a post-collision update without its callback calls nothing.
    const char* expected;
  } cases[] = {
      {true, true, false, "u"},  {true, true, true, "p"}, {false, true, false, "p"},
      {true, false, true, ""},   {false, false, false, ""},
  };
  for (const auto& c : cases) {
    auto body = MakeBody();
    body->SetUpdateCallback(c.update ? &OnUpdate : nullptr);
    body->SetPostCollisionUpdateCallback(c.post ? &OnPostCollision : nullptr);
    callbackLog.clear();
    body->UpdateTransform(c.postCollision);
    EXPECT_EQ(std::string(callbackLog.begin(), callbackLog.end()), c.expected);
  }
  // Integrate ends with the ordinary update.
  auto body = MakeBody();
  // With no update callback set, the ordinary update at the end of Integrate falls back to this
  // one.
  body->SetPostCollisionUpdateCallback(&OnPostCollision);
  callbackLog.clear();
  body->Integrate(0.02f);
  EXPECT_EQ(std::string(callbackLog.begin(), callbackLog.end()), "p");
}

TEST_F(Bodies, IntegrationIsSemiImplicit) {
  auto body = MakeBody(2.0f);
  body->AddForce(Core::SmartPtr<Force>(HVX_NEW ConstantForce(Math::Vector2D(), Math::Vector2D(4.0f, 0.0f), 0.0f, 0)));
  // Forces must be applied before integrating. The acceleration is 4 / 2 = 2, the speed 2 * 0.5 =
  // 1 and the distance 1 * 0.5 = 0.5; using the old speed would have left the body at 0.
  body->ApplyForces(0.5f);
  body->Integrate(0.5f);
  EXPECT_FLOAT_EQ(body->GetVelocity().x, 1.0f);    // a = 2
  EXPECT_FLOAT_EQ(body->GetPosition().x, 0.5f);    // with the new velocity
}

TEST_F(Bodies, CopyClonesForcesAndKindThreeStillSteps) {
  auto source = MakeBody(1.0f, 0.0f, RigidBody::kNone);
  source->SetVelocity(Math::Vector2D(1.0f, 0.0f));
  Core::SmartPtr<Force> force(HVX_NEW ConstantForce(Math::Vector2D(), Math::Vector2D(1.0f, 0.0f), 0.0f, 0));
  source->AddForce(force);
  Core::SmartPtr<RigidBody> copy(HVX_NEW RigidBody(*source, nullptr));
  ASSERT_TRUE(copy->GetForces().GetForces()[0]);
  // The copy must own a separate force bound to itself. A shared one could point back to only one
  // of the two bodies.
  EXPECT_NE(copy->GetForces().GetForces()[0].Get(), force.Get());
  EXPECT_EQ(copy->GetForces().GetForces()[0]->GetBody(), copy.Get());
  source->Integrate(0.1f);
  EXPECT_FLOAT_EQ(source->GetPosition().x, 0.1f);
}

class Solver : public PhysicsFixture {
protected:
  // One row between a unit-mass body and a zero-mass body, asking for the
  // body's x velocity to be 0 after the step.
  void OneRow(ConstraintSolver& solver, RigidBody* a, RigidBody* b, float accumulators[2][3]) {
    // Comes first, because the row, the views and the accumulators used below are taken from the
    // arrays it sizes.
    solver.Prepare(1, 2);
    ConstraintRow& row = solver.GetRow(0);
    row.firstBody = a;
    row.secondBody = b;
    RowViews v = solver.GetRowViews(0, 1);
    // Entries 0 to 2 belong to the first body and 3 to 5 to the second, so 1 and -1 measure the
    // difference of their x velocities. The infinite bounds let the row use whatever force it
    // needs.
    v.jacobian[0] = 1.0f;
    v.jacobian[3] = -1.0f;
    v.lower[0] = PhysicsEngine::GetMinusInfinity();
    v.upper[0] = PhysicsEngine::GetPlusInfinity();
    // The bodies keep pointers into the solver's storage, so both tests that call this set them
    // back to null at the end.
    a->SetAccumulator(solver.GetAccumulator(0));
    b->SetAccumulator(solver.GetAccumulator(1));
    (void)accumulators;
  }
};

TEST_F(Solver, NoRowsLeavesAccumulatorsZero) {
  PhysicsEngine engine;
  engine.SetAccuracy(10);
  ConstraintSolver& solver = engine.GetSolver();
  solver.Prepare(0, 2);
  solver.Solve(PhysicsEngine::GetStepContext());
  EXPECT_EQ(solver.GetLastSweepCount(), 0u);
  // Each body has three values and the two sets lie next to each other, so six entries from the
  // first cover both.
  for (int k = 0; k < 6; ++k) EXPECT_EQ(solver.GetAccumulator(0)[k], 0.0f);
}

TEST_F(Solver, SweepsExactlyTheConfiguredIterationsAndStopsTheBody) {
  PhysicsEngine engine;
  engine.SetAccuracy(3);
  // Requests below 10 are raised to 10.
  EXPECT_EQ(engine.GetAccuracy(), 10u);
  engine.Update(0.02f);  // sets the step and its inverse
  auto a = MakeBody();
  a->SetVelocity(Math::Vector2D(2.0f, 0.0f));
  ConstraintSolver& solver = engine.GetSolver();
  OneRow(solver, a.Get(), engine.GetOwnStaticBody(), nullptr);
  solver.Solve(PhysicsEngine::GetStepContext());
  // One row is solved long before the tenth sweep, yet all ten run: there is no early exit.
  EXPECT_EQ(solver.GetLastSweepCount(), 10u);
  // The accumulator cancels the velocity within the step: -v / h.
  EXPECT_NEAR(solver.GetAccumulator(0)[0], -2.0f * 50.0f, 1e-3f);
  EXPECT_EQ(solver.GetAccumulator(1)[0], 0.0f);  // the static side never moves
  a->SetAccumulator(nullptr);
  engine.GetOwnStaticBody()->SetAccumulator(nullptr);
}

TEST_F(Solver, WarmStartScalesPreviousForcesUnlessReallocated) {
  PhysicsEngine engine;
  engine.Update(0.02f);
  auto a = MakeBody();
  RigidBody* ground = engine.GetOwnStaticBody();
  ConstraintSolver& solver = engine.GetSolver();
  a->SetVelocity(Math::Vector2D(2.0f, 0.0f));
  OneRow(solver, a.Get(), ground, nullptr);
  solver.Solve(PhysicsEngine::GetStepContext());
  // With unit mass this is about -100, the force that stops a speed of 2 within 0.02.
  const float first = solver.GetLambda(0);
  ASSERT_NE(first, 0.0f);

  // With no sweeps the start values are all that is left.
  solver.SetIterations(0);
  solver.SetWarmStart(true);
  OneRow(solver, a.Get(), ground, nullptr);
  solver.Solve(PhysicsEngine::GetStepContext());
  // Warm start begins from 0.9 of the previous force, about -90 here, and puts it into the
  // accumulator as well.
  EXPECT_EQ(solver.GetLambda(0), first * 0.9f);
  EXPECT_EQ(solver.GetAccumulator(0)[0], first * 0.9f);

  solver.SetWarmStart(false);
  OneRow(solver, a.Get(), ground, nullptr);
  solver.Solve(PhysicsEngine::GetStepContext());
  EXPECT_EQ(solver.GetLambda(0), 0.0f);

  // Growing the arrays drops the previous forces even with warm start on.
  solver.SetWarmStart(true);
  solver.SetIterations(10);
  // A full solve first, so that there is a non-zero force for the larger Prepare to drop.
  OneRow(solver, a.Get(), ground, nullptr);
  solver.Solve(PhysicsEngine::GetStepContext());
  solver.Prepare(5, 2);
  EXPECT_EQ(solver.GetLambda(0), 0.0f);
  a->SetAccumulator(nullptr);
  ground->SetAccumulator(nullptr);
}
