#include "game/brenlow_DesClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(DesClass, "DesClass")

DesClass::DesClass() = default;
DesClass::DesClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
DesClass::DesClass(const DesClass& other) = default;
DesClass::~DesClass() = default;

Core::Object* DesClass::Clone() const { return new (__FILE__, __LINE__) DesClass(*this); }

}  // namespace Brenlow
