#include "game/brenlow_TeleportClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(TeleportClass, "TeleportClass")

TeleportClass::TeleportClass() = default;
TeleportClass::TeleportClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
TeleportClass::TeleportClass(const TeleportClass& other) = default;
TeleportClass::~TeleportClass() = default;

Core::Object* TeleportClass::Clone() const { return new (__FILE__, __LINE__) TeleportClass(*this); }

}  // namespace Brenlow
