#include "game/brenlow_PlayerClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(PlayerClass, "PlayerClass")

PlayerClass::PlayerClass() = default;
PlayerClass::PlayerClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
PlayerClass::PlayerClass(const PlayerClass& other) = default;
PlayerClass::~PlayerClass() = default;

Core::Object* PlayerClass::Clone() const { return new (__FILE__, __LINE__) PlayerClass(*this); }

}  // namespace Brenlow
