#include "game/brenlow_BallClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(BallClass, "BallClass")

BallClass::BallClass() = default;
BallClass::BallClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
BallClass::BallClass(const BallClass& other) = default;
BallClass::~BallClass() = default;

Core::Object* BallClass::Clone() const { return new (__FILE__, __LINE__) BallClass(*this); }

}  // namespace Brenlow
