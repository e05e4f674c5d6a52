#include "game/brenlow_ExplosionClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(ExplosionClass, "ExplosionClass")

ExplosionClass::ExplosionClass() = default;
ExplosionClass::ExplosionClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
ExplosionClass::ExplosionClass(const ExplosionClass& other) = default;
ExplosionClass::~ExplosionClass() = default;

Core::Object* ExplosionClass::Clone() const { return new (__FILE__, __LINE__) ExplosionClass(*this); }

}  // namespace Brenlow
