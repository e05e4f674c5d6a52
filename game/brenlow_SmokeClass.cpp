#include "game/brenlow_SmokeClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(SmokeClass, "SmokeClass")

SmokeClass::SmokeClass() = default;
SmokeClass::SmokeClass(const Core::String& picturePath, std::uint32_t count, float size,
                       const Math::Vector2D& gravity)
    : Halvex::ParticleSystem(picturePath, count, size, gravity) {}
SmokeClass::SmokeClass(const SmokeClass& other) = default;
SmokeClass::~SmokeClass() = default;

Core::Object* SmokeClass::Clone() const { return new (__FILE__, __LINE__) SmokeClass(*this); }

}  // namespace Brenlow
