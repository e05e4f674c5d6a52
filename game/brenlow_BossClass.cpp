#include "game/brenlow_BossClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(BossClass, "BossClass")

BossClass::BossClass() = default;
BossClass::BossClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
BossClass::BossClass(const BossClass& other) = default;
BossClass::~BossClass() = default;

Core::Object* BossClass::Clone() const { return new (__FILE__, __LINE__) BossClass(*this); }

}  // namespace Brenlow
