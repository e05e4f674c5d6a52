#include "game/brenlow_FallClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(FallClass, "FallClass")

FallClass::FallClass() = default;
FallClass::FallClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
FallClass::FallClass(const FallClass& other) = default;
FallClass::~FallClass() = default;

Core::Object* FallClass::Clone() const { return new (__FILE__, __LINE__) FallClass(*this); }

}  // namespace Brenlow
