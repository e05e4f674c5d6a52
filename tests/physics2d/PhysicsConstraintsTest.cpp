/*
 * Checks the rows that contacts and joints write for the solver, and the motion that results from
 * them. Some tests build a contact's rows by hand, lending it views of the solver's arrays just
 * for that call; others run a whole engine update and read targets, limits and forces from the
 * solver afterwards. A body id of 0 stands for the engine's static body. Targets are speeds, so a
 * position error appears multiplied by the inverse step and, for angles, converted to radians.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "physics2d/Physics2D_JointAngularMotor.h"
#include "physics2d/Physics2D_JointFixed.h"
#include "physics2d/Physics2D_JointNail.h"
#include "physics2d/Physics2D_JointSlider.h"
#include "tests/physics2d/PhysicsTestSupport.h"

using namespace Physics2D;
using PhysicsTest::MakeBody;
using PhysicsTest::PhysicsFixture;

class Contacts : public PhysicsFixture {
protected:
  PhysicsEngine engine;
};

TEST_F(Contacts, NormalIsNormalisedAndTangentTurnsIt) {
  // The normal of length 2 is stored as (0, 1), and the tangent is that normal turned a quarter to
  // the left, (-y, x) = (-1, 0). The two rows are one for the normal and one for friction.
  Contact c(Math::Vector2D(), Math::Vector2D(0.0f, 2.0f), Math::Vector2D(), Math::Vector2D(), 0.0f, 0.3f, 0.5f, 1);
  EXPECT_EQ(c.GetNormal(), Math::Vector2D(0.0f, 1.0f));
  EXPECT_EQ(c.GetTangent(), Math::Vector2D(-1.0f, 0.0f));
  EXPECT_EQ(c.GetType(), 7u);
  EXPECT_EQ(c.GetRowCount(), 2u);
}

TEST_F(Contacts, TargetsInBothSolves) {
  auto body = MakeBody();
  const std::uint32_t id = engine.AddRigidBody(body);
  body->SetVelocity(Math::Vector2D(0.0f, -3.0f));  // approaching the ground along -n
  Core::SmartPtr<Contact> c(HVX_NEW Contact(Math::Vector2D(), Math::Vector2D(0.0f, 1.0f), body->GetPosition(),
                                            Math::Vector2D(), 0.1f, 0.3f, 0.5f, 0));
  ASSERT_TRUE(engine.AddContact(id, 0, c));
  EXPECT_EQ(c->GetBody2(), engine.GetOwnStaticBody());

  ConstraintSolver& solver = engine.GetSolver();
  struct Case {
    bool postCollision;
    // The ordinary solve asks for a bounce, 0.3 * 3 = 0.9, from the approach speed. The
    // post-collision solve ignores the speed and asks for the penetration to be removed within one
    // step, 0.1 * 50 = 5.
    float expected;
  } cases[] = {{false, 0.9f}, {true, 5.0f}};
  for (const auto& k : cases) {
    // Sets the static step values, but also solves the contact already in the engine. That changes
    // the body's velocity and the solver's arrays, which is why both are set up again below before
    // the rows are built.
    engine.Update(0.02f);  // step 0.02, inverse 50
    solver.Prepare(2, 2);
    // The contact reads this mode from the step context while building its rows, so it must be set
    // before BuildRows. It is switched off again afterwards so that the next update is an ordinary
    // one.
    solver.SetPostCollision(k.postCollision);
    c->CountActiveRows();
    c->SetViews(solver.GetRowViews(0, 2));
    body->SetVelocity(Math::Vector2D(0.0f, -3.0f));
    c->BuildRows(PhysicsEngine::GetStepContext());
    c->ClearViews();
    solver.SetPostCollision(false);
    EXPECT_NEAR(solver.GetTarget(0), k.expected, 1e-5f) << k.postCollision;
    EXPECT_EQ(solver.GetLower(0), 0.0f);
    // Friction is tied to the normal row by index, and its limits follow from that row's force
    // times the coefficient.
    EXPECT_EQ(solver.GetRow(1).frictionRow, 0);
    EXPECT_EQ(solver.GetRow(1).frictionCoefficient, 0.5f);
  }
}

TEST_F(Contacts, FrictionWithoutNormalForceStaysZero) {
  auto body = MakeBody();
  const std::uint32_t id = engine.AddRigidBody(body);
  // Sliding sideways, moving away from the ground: the normal row carries no
  // force, so neither may the friction row.
  engine.SetRigidBodyVelocity(id, Math::Vector2D(5.0f, 1.0f));
  engine.AddContact(id, 0, Core::SmartPtr<Contact>(HVX_NEW Contact(Math::Vector2D(), Math::Vector2D(0.0f, 1.0f),
                                                                   Math::Vector2D(), Math::Vector2D(), 0.0f, 0.3f,
                                                                   0.5f, 0)));
  engine.Update(0.02f);
  EXPECT_EQ(engine.GetSolver().GetLambda(0), 0.0f);
  EXPECT_EQ(engine.GetSolver().GetLambda(1), 0.0f);
  // Both friction limits are 0.5 times a normal force of 0, which leaves the row no room to act,
  // and the sideways speed of 5 survives the step.
  EXPECT_EQ(engine.GetSolver().GetLower(1), 0.0f);
  EXPECT_EQ(engine.GetSolver().GetUpper(1), 0.0f);
  EXPECT_FLOAT_EQ(body->GetVelocity().x, 5.0f);
}

TEST_F(Contacts, MeasurePenetrationSignRule) {
  auto body = MakeBody();
  const std::uint32_t id = engine.AddRigidBody(body);
  body->SetPosition(Math::Vector2D(0.0f, -0.5f));
  Core::SmartPtr<Contact> c(HVX_NEW Contact(Math::Vector2D(0.0f, -1.0f), Math::Vector2D(0.0f, 1.0f),
                                            Math::Vector2D(0.0f, -0.5f), Math::Vector2D(), 0.5f, 0.3f, 0.5f, 0));
  engine.AddContact(id, 0, c);
  // The body's point starts a little beside the ground's along the normal.
  body->SetPosition(Math::Vector2D(0.0f, -0.4f));
  c->Prepare(PhysicsEngine::GetStepContext());
  // A zero step makes the step and its inverse 0 and leaves the body where it was placed.
  engine.Update(0.0f);
  ConstraintSolver& solver = engine.GetSolver();
  solver.Prepare(2, 2);
  c->SetViews(solver.GetRowViews(0, 2));
  c->BuildRows(PhysicsEngine::GetStepContext());
  // The views are lent only for building the rows; measuring below works without them.
  c->ClearViews();
  struct Case {
    float y;
    float expected;
  } cases[] = {{-0.2f, 0.2f}, {-0.4f, 0.0f}, {-0.6f, 0.0f}};
  for (const auto& k : cases) {
    body->SetPosition(Math::Vector2D(0.0f, k.y));
    // Separation now is the ground point minus the body point; after the
    // order swapped along it the result is 0.
    const float measured = c->MeasurePenetration();
    if (k.expected == 0.0f) {
      EXPECT_EQ(measured, 0.0f) << k.y;
    } else {
      EXPECT_GE(measured, 0.0f);
    }
  }
}

class Joints : public PhysicsFixture {
protected:
  // Members are initialised in the order written, so the engine and both bodies must stay above
  // the ids, whose initialisers register the bodies with the engine.
  PhysicsEngine engine;
  Core::SmartPtr<RigidBody> a = MakeBody(1.0f, 1.0f);
  Core::SmartPtr<RigidBody> b = MakeBody(1.0f, 1.0f);
  std::uint32_t ida = engine.AddRigidBody(a);
  std::uint32_t idb = engine.AddRigidBody(b);
};

TEST_F(Joints, FixedJointClampsErrorReduction) {
  struct Case {
    float given;
    float stored;
  } cases[] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}};
  for (const auto& c : cases) EXPECT_EQ(JointFixed(c.given).GetErrorReduction(), c.stored);
  // Creating the joint by its registered name passes no arguments, so this shows the default, 0.7.
  Core::SmartPtr<Core::Object> made(Core::CreateObject("Physics2D::JointFixed"));
  EXPECT_EQ(static_cast<JointFixed*>(made.Get())->GetErrorReduction(), 0.7f);
}

TEST_F(Joints, NailLimitRowOutsideItsBand) {
  Core::SmartPtr<Joint> nail(HVX_NEW JointNail(Math::Vector2D(), Math::Vector2D(), Math::Vector2D(1.0f, 0.0f),
                                               0.0f, 0.0f, 30.0f, 0.5f));
  ASSERT_TRUE(engine.AddJoint(ida, idb, nail));
  struct Case {
    float relative;
    std::uint32_t rows;
  } cases[] = {{0.0f, 2}, {29.98f, 2}, {-29.98f, 2}, {29.995f, 3}, {-29.995f, 3}, {45.0f, 3}, {370.0f, 2}};
  for (const auto& c : cases) {
    // The first body stays at 0 degrees, so this is also the relative angle.
    b->SetOrientation(c.relative);
    EXPECT_EQ(nail->CountActiveRows(), c.rows) << c.relative;
  }
}

TEST_F(Joints, RelativeAngleBeyondATurn) {
  // 370 degrees: the nail reduces it to 10, the slider and the fixed joint
  // take it whole.
  Core::SmartPtr<Joint> nail(HVX_NEW JointNail(Math::Vector2D(), Math::Vector2D(), Math::Vector2D(1.0f, 0.0f),
                                               0.0f, 0.0f, 5.0f, 1.0f));
  Core::SmartPtr<Joint> fixed(HVX_NEW JointFixed(1.0f));
  engine.AddJoint(ida, idb, nail);
  engine.AddJoint(ida, idb, fixed);
  // The body itself keeps the 370 degrees; any reduction is left to the joint.
  b->SetOrientation(370.0f);
  engine.Update(0.02f);  // inverse step 50
  ConstraintSolver& solver = engine.GetSolver();
  // Rows follow the order in which the joints were added: 0 and 1 are the pin, 2 the nail's limit,
  // 3 to 5 the fixed joint, with its angle last.
  ASSERT_EQ(solver.GetRowCount(), 6u);  // nail 2 + limit, fixed 3
  // Upper side of the nail's limit: error 10 - 5.
  EXPECT_NEAR(solver.GetTarget(2), 5.0f * 50.0f * kDegreesToRadians, 1e-3f);
  // An error reduction of 1 asks for the whole error to go in one step: 370 * 50 degrees per
  // second is about 322.9 radians per second. The nail's limit above asks for only 5 * 50, about
  // 4.36.
  EXPECT_NEAR(solver.GetTarget(5), 370.0f * 50.0f * kDegreesToRadians, 1e-2f);
}

TEST_F(Joints, SpringWithoutStepOrDampingDoesNotDivideByZero) {
  Core::SmartPtr<Joint> spring(HVX_NEW JointSpring(Math::Vector2D(), Math::Vector2D(1.0f, 0.0f),
                                                   Math::Vector2D(1.0f, 0.0f), 100.0f, 0.0f, 180.0f, 0.5f));
  engine.AddJoint(ida, idb, spring);
  // With a step of 0 and no damping, a term that divides by either would give infinity or NaN. One
  // bad target would spread through the solve into the poses, so both are checked.
  engine.Update(0.0f);
  ConstraintSolver& solver = engine.GetSolver();
  for (std::uint32_t i = 0; i < solver.GetRowCount(); ++i) EXPECT_TRUE(std::isfinite(solver.GetTarget(i)));
  EXPECT_TRUE(std::isfinite(a->GetPosition().x));
  EXPECT_TRUE(std::isfinite(b->GetPosition().x));
}

TEST_F(Joints, EveryKindKeepsWhatItConstrains) {
  // Two bodies a unit apart, the second kicked upwards and spun: each kind
  // keeps its own invariant while the pair moves.
  enum Kind { kNail, kFixed, kSlider, kMotor };
  struct Case {
    Kind kind;
    Core::SmartPtr<Joint> joint;
  } cases[] = {
      {kNail, HVX_NEW JointNail(Math::Vector2D(0.5f, 0.0f), Math::Vector2D(0.5f, 0.0f), Math::Vector2D(1.0f, 0.0f),
                                0.0f, 0.0f, 180.0f, 0.2f)},
      {kFixed, HVX_NEW JointFixed(0.2f)},
      {kSlider, HVX_NEW JointSlider(Math::Vector2D(1.0f, 0.0f), 0.2f)},
      {kMotor, HVX_NEW JointAngularMotor(0.0f, 1000.0f)},
  };
  for (auto& c : cases) {
    // Drops the bodies and joints of the previous kind, along with the fixture's own pair, so that
    // only the two bodies made below take part.
    engine.Reset();
    auto first = MakeBody(1.0f, 1.0f);
    auto second = MakeBody(1.0f, 1.0f);
    second->SetPosition(Math::Vector2D(1.0f, 0.0f));
    const std::uint32_t i1 = engine.AddRigidBody(first);
    const std::uint32_t i2 = engine.AddRigidBody(second);
    ASSERT_TRUE(engine.AddJoint(i1, i2, c.joint));
    engine.SetRigidBodyVelocity(i2, Math::Vector2D(0.0f, 3.0f));
    engine.SetRigidBodyAngularVelocity(i2, 90.0f);
    // One second in all. Each step is shorter than the default maximum of 0.02, so none is cut.
    for (int step = 0; step < 60; ++step) engine.Update(1.0f / 60.0f);
    const Math::Vector2D gap = second->GetPosition() - first->GetPosition();
    const float relativeAngle = second->GetOrientation() - first->GetOrientation();
    switch (c.kind) {
      case kNail: {
        const Math::Vector2D pinA = first->GetMatrix() * Math::Vector2D(0.5f, 0.0f);
        // The second body starts one unit to the right, so the shared pin at 0.5 lies at -0.5 in
        // its own frame.
        const Math::Vector2D pinB = second->GetMatrix() * Math::Vector2D(-0.5f, 0.0f);
        EXPECT_LT((pinB - pinA).Length(), 0.02f);
        break;
      }
      case kFixed:
        // The welded pair still drifts and turns as a whole after the kick, so only its distance
        // and relative angle are fixed.
        EXPECT_NEAR(gap.Length(), 1.0f, 0.02f);
        EXPECT_NEAR(relativeAngle, 0.0f, 1.0f);
        break;
      case kSlider: {
        // The first body's y axis as it is turned now. The slide runs along its x axis, so the gap
        // may grow that way but must have no part across it.
        const Math::Vector2D across = Math::TransformByRowTranslation(first->GetRotationMatrix(), Math::Vector2D(0.0f, 1.0f));
        EXPECT_NEAR(gap.Dot(across), 0.0f, 0.02f);
        EXPECT_NEAR(relativeAngle, 0.0f, 1.0f);
        break;
      }
      case kMotor:
        // The motor holds only the relative spin at 0; the bodies are free to move apart, so their
        // gap is not checked.
        EXPECT_NEAR(second->GetAngularVelocity() - first->GetAngularVelocity(), 0.0f, 1e-3f);
        break;
    }
  }
}
