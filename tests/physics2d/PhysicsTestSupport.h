#pragma once
// Shared set-up of the physics tests: the class-wide settings back at their
// defaults before every test, and small body factories.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "core/Core_Memory.h"
#include "physics2d/Physics2D_PhysicsEngine.h"

namespace PhysicsTest {

class PhysicsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    Physics2D::PhysicsEngine::SetScale(1.0f);
    Physics2D::PhysicsEngine::SetMaximumSimulationStep(0.02f);
    Physics2D::RigidBody::SetMaximumAngularVelocity(6.2831855f);
    Physics2D::ConstraintSolver::SetPostCollisionMode(0);
  }
};

inline Core::SmartPtr<Physics2D::RigidBody> MakeBody(float mass = 1.0f, float inertia = 0.0f,
                                                     std::uint32_t kind = 0) {
  return Core::SmartPtr<Physics2D::RigidBody>(HVX_NEW Physics2D::RigidBody(
      Physics2D::MassProperties(mass, inertia, Math::Vector2D()), kind, nullptr, nullptr, nullptr));
}

inline std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace PhysicsTest
