#include "game/brenlow_GunClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(GunClass, "GunClass")

GunClass::GunClass() = default;
GunClass::GunClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
GunClass::GunClass(const GunClass& other) = default;
GunClass::~GunClass() = default;

Core::Object* GunClass::Clone() const { return new (__FILE__, __LINE__) GunClass(*this); }

}  // namespace Brenlow
