#pragma once
// Mass, moment of inertia and local centre of mass from which a rigid body is
// built. The inverses are 0 for a zero mass or inertia: such a body is not
// moved by forces or constraints.

#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

struct lua_State;

namespace Physics2D {

class MassProperties {
public:
  MassProperties() : MassProperties(0.0f, 0.0f, Math::Vector2D()) {}
  MassProperties(float mass, float inertia, const Math::Vector2D& centerOfMass)
      : mass(mass),
        inverseMass(InverseOf(mass)),
        inertia(inertia),
        inverseInertia(InverseOf(inertia)),
        centerOfMass(centerOfMass) {}
  // Recomputes the inverses rather than copying them.
  MassProperties(const MassProperties& other)
      : MassProperties(other.mass, other.inertia, other.centerOfMass) {}
  MassProperties& operator=(const MassProperties&) = default;

  Core::Object* GetScript() { return nullptr; }
  int PushToScript(lua_State*) { return 0; }

  float GetMass() const { return mass; }
  float GetInverseMass() const { return inverseMass; }
  float GetInertia() const { return inertia; }
  float GetInverseInertia() const { return inverseInertia; }
  const Math::Vector2D& GetCenterOfMass() const { return centerOfMass; }
  void SetCenterOfMass(const Math::Vector2D& centre) { centerOfMass = centre; }

  float mass;
  float inverseMass;
  float inertia;
  float inverseInertia;
  Math::Vector2D centerOfMass;

private:
  static float InverseOf(float value) { return value == 0.0f ? 0.0f : 1.0f / value; }
};

}  // namespace Physics2D
