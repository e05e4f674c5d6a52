/*
 * Steps three ODE solvers and compares their states with hand-worked values, then checks how a
 * rigid body stores, times, evaluates and lets go of its forces. The solver tests pass a
 * derivative and a start state to MakeSolver, call Step and read GetState. The force tests attach
 * forces with AddForce, then call ApplyForces, which leaves the sums in GetForce and GetTorque.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics2d/Physics2D_ODESolver.h"
#include "tests/physics2d/PhysicsTestSupport.h"

using namespace Physics2D;
using PhysicsTest::MakeBody;
using PhysicsTest::PhysicsFixture;

namespace {

// The derivative y' = y, with e^t as its exact growth. It writes by index, so out must already be
// as long as state.
void Identity(float, const std::vector<float>& state, std::vector<float>& out, void*) {
  for (std::size_t i = 0; i < state.size(); ++i) out[i] = state[i];
}

// The slope ignores time and state, so a solver sees the same value at every stage. The state
// needs at least two entries.
void ConstantSlope(float, const std::vector<float>&, std::vector<float>& out, void*) {
  out[0] = 3.0f;
  out[1] = -2.0f;
}

// Any kind other than 0 or 1 gives the Runge-Kutta solver.
Core::SmartPtr<ODESolver> MakeSolver(int kind, DerivativeFunction f, const std::vector<float>& y0) {
  switch (kind) {
    case 0: return Core::SmartPtr<ODESolver>(HVX_NEW ODESolverEuler(f, y0, nullptr));
    case 1: return Core::SmartPtr<ODESolver>(HVX_NEW ODESolverHeun(f, y0, nullptr));
    default: return Core::SmartPtr<ODESolver>(HVX_NEW ODESolverRungeKuttaN4(f, y0, nullptr));
  }
}

}  // namespace

TEST(ODESolvers, OneStepOfExponentialGrowth) {
  // From y = 1 with h = 0.1, Euler gives 1 + 0.1 * 1 = 1.1. Heun averages the slopes 1 and 1.1,
  // giving 1 + 0.1 * 1.05 = 1.105.
  struct Case {
    int kind;
    float expected;
  } cases[] = {{0, 1.1f}, {1, 1.105f}, {2, 1.105171f}};
  for (const auto& c : cases) {
    auto solver = MakeSolver(c.kind, &Identity, {1.0f});
    solver->Step(0.1f);
    EXPECT_NEAR(solver->GetState()[0], c.expected, 2e-7f) << "kind " << c.kind;
    EXPECT_FLOAT_EQ(solver->GetTime(), 0.1f);
  }
}

TEST(ODESolvers, ConstantSlopeHeunMatchesEulerAndRungeKuttaWeighsSlightlyMore) {
  const float h = 0.25f;
  auto euler = MakeSolver(0, &ConstantSlope, {1.0f, 1.0f});
  auto heun = MakeSolver(1, &ConstantSlope, {1.0f, 1.0f});
  auto rk4 = MakeSolver(2, &ConstantSlope, {1.0f, 1.0f});
  for (auto* s : {euler.Get(), heun.Get(), rk4.Get()}) s->Step(h);
  // Averaging two equal slopes is exact, so even the bits must agree: 1 + 0.25 * 3 = 1.75 in both.
  EXPECT_EQ(PhysicsTest::Bits(heun->GetState()[0]), PhysicsTest::Bits(euler->GetState()[0]));
  EXPECT_EQ(PhysicsTest::Bits(heun->GetState()[1]), PhysicsTest::Bits(euler->GetState()[1]));
  // RK4's weight is 0.166667, so the step is 1.000002 h f.
  EXPECT_NEAR(rk4->GetState()[0] - 1.0f, 1.000002f * h * 3.0f, 3e-7f);
  // The excess is about 0.75 * 2e-6 = 1.5e-6, well above float spacing near 1.75, so a strict
  // comparison holds.
  EXPECT_GT(rk4->GetState()[0], euler->GetState()[0]);
  for (int i = 0; i < 3; ++i) rk4->Step(h);
  EXPECT_FLOAT_EQ(rk4->GetTime(), 1.0f);
}

TEST(ODESolvers, StepKeepsItsStorage) {
  auto solver = MakeSolver(2, &Identity, {1.0f, 2.0f, 3.0f});
  const float* before = solver->GetState().data();
  solver->Step(0.01f);
  // An equal pointer shows that Step writes into the existing buffer instead of swapping in
  // another.
  EXPECT_EQ(solver->GetState().data(), before);
}

class ForceSets : public PhysicsFixture {};

TEST_F(ForceSets, IdsAreReusedLastFreedFirst) {
  auto body = MakeBody();
  Core::SmartPtr<Force> f[4];
  for (auto& force : f) force = HVX_NEW ConstantForce();
  EXPECT_EQ(body->AddForce(f[0]), 0u);
  EXPECT_EQ(body->AddForce(f[1]), 1u);
  EXPECT_EQ(body->AddForce(f[2]), 2u);
  EXPECT_TRUE(body->RemoveForce(0));
  EXPECT_TRUE(body->RemoveForce(2));
  // Removing an id twice, or one never handed out, reports false.
  EXPECT_FALSE(body->RemoveForce(2));
  EXPECT_FALSE(body->RemoveForce(9));
  // Ids 0 and 2 are both free here; 2 was freed last, so it comes back first.
  EXPECT_EQ(body->AddForce(f[3]), 2u);
  EXPECT_EQ(f[3]->GetBody(), body.Get());
}

// A life of 0.05 drops to 0.03, 0.01 and -0.01 over steps of 0.02. The force still acts in the
// step that uses up its life, and its slot is empty afterwards.
TEST_F(ForceSets, ExpiringForceActsInThreeStepsThenLeaves) {
  auto body = MakeBody();
  Core::SmartPtr<Force> force(HVX_NEW ConstantForce(Math::Vector2D(), Math::Vector2D(1.0f, 0.0f), 0.05f, 0));
  body->AddForce(force);
  for (int step = 0; step < 3; ++step) {
    body->ApplyForces(0.02f);
    // Staying at 1 rather than growing to 2 and 3 shows that each call starts its sum afresh.
    EXPECT_FLOAT_EQ(body->GetForce().x, 1.0f) << "step " << step;
  }
  EXPECT_FALSE(body->GetForces().GetForces()[0]);
  body->ApplyForces(0.02f);
  EXPECT_FLOAT_EQ(body->GetForce().x, 0.0f);
}

TEST_F(ForceSets, NegativeTimeToLiveMeansForever) {
  auto body = MakeBody();
  Core::SmartPtr<Force> force(HVX_NEW ConstantForce(Math::Vector2D(), Math::Vector2D(1.0f, 0.0f), -3.0f, 0));
  body->AddForce(force);
  // A negative life is stored as 0, the value that never expires.
  EXPECT_EQ(force->GetTimeToLive(), 0.0f);
  for (int step = 0; step < 100; ++step) body->ApplyForces(0.02f);
  EXPECT_FLOAT_EQ(body->GetForce().x, 1.0f);
}

TEST_F(ForceSets, EvaluationsOfEachKind) {
  // Gravity on mass 2 with the registry's defaults.
  auto heavy = MakeBody(2.0f);
  Core::SmartPtr<Force> gravity(static_cast<Force*>(Core::CreateObject("Physics2D::GravityForce")));
  ASSERT_TRUE(gravity);
  heavy->AddForce(gravity);
  heavy->ApplyForces(0.02f);
  EXPECT_FLOAT_EQ(heavy->GetForce().x, 0.0f);
  EXPECT_FLOAT_EQ(heavy->GetForce().y, -19.6f);

  // Mode 2 at one unit right of the centre: torque of the arm.
  auto body = MakeBody();
  Core::SmartPtr<Force> lever(
      HVX_NEW ConstantForce(Math::Vector2D(1.0f, 0.0f), Math::Vector2D(0.0f, 1.0f), 0.0f, 2));
  body->AddForce(lever);
  body->ApplyForces(0.02f);
  EXPECT_FLOAT_EQ(body->GetTorque(), 1.0f);

  // Drag torque takes the angular velocity in degrees.
  auto spinning = MakeBody(1.0f, 1.0f);
  spinning->SetAngularVelocity(180.0f);  // pi rad/s
  Core::SmartPtr<Force> drag(HVX_NEW DragForce(0.0f, 0.1f));
  spinning->AddForce(drag);
  spinning->ApplyForces(0.02f);
  // -0.1 * 180 = -18; radians would give about -0.314.
  EXPECT_NEAR(spinning->GetTorque(), -18.0f, 1e-4f);

  // The sum is scaled.
  PhysicsEngine::SetScale(15.0f);
  // The scale is static and read on each call, so this comes after the unscaled checks.
  heavy->ApplyForces(0.02f);
  EXPECT_FLOAT_EQ(heavy->GetForce().y, -19.6f * 15.0f);
}

TEST_F(ForceSets, ForceSharedByTwoBodiesForgetsTheOneThatDies) {
  auto keeper = MakeBody();
  Core::SmartPtr<Force> gravity(HVX_NEW GravityForce(Math::Vector2D(0.0f, -1.0f), 9.8f));
  keeper->AddForce(gravity);
  {
    auto shortLived = MakeBody();
    shortLived->AddForce(gravity);
    EXPECT_EQ(gravity->GetBody(), shortLived.Get());
  }
  // The force points back only at the body it joined last; when that body dies the pointer becomes
  // null and does not return to keeper.
  EXPECT_EQ(gravity->GetBody(), nullptr);
  keeper->ApplyForces(0.02f);  // must not read the dead body
}
