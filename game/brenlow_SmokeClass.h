#pragma once
// SmokeClass: the smoke trail a missile leaves. Its countdown comes with the
// missiles' own work; until then it is a plain particle system.

#include "halvex/Halvex_ParticleSystem.h"

namespace Brenlow {

class SmokeClass : public Halvex::ParticleSystem {
  HVX_DECLARE_CLASS(SmokeClass)

public:
  SmokeClass();
  SmokeClass(const Core::String& picturePath, std::uint32_t count, float size, const Math::Vector2D& gravity);
  SmokeClass(const SmokeClass& other);
  ~SmokeClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow
