#pragma once
// The class-wide values of the physics engine that building and solving
// constraint rows read: the step and its inverse, the bound that stands for
// an unbounded row and the program's static body. The engine hands a copy
// to the constraints and the solver, which then depend on this record and
// not on the engine.

namespace Physics2D {

class RigidBody;

struct StepContext {
  float step = 0.0f;
  float inverseStep = 0.0f;
  float plusInfinity = 0.0f;
  const RigidBody* staticBody = nullptr;

  bool IsStatic(const RigidBody* body) const { return body == staticBody; }
};

}  // namespace Physics2D
