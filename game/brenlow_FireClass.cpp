#include "game/brenlow_FireClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(FireClass, "FireClass")

FireClass::FireClass() = default;
FireClass::FireClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
FireClass::FireClass(const FireClass& other) = default;
FireClass::~FireClass() = default;

Core::Object* FireClass::Clone() const { return new (__FILE__, __LINE__) FireClass(*this); }

}  // namespace Brenlow
