#include "game/brenlow_BallClass2.h"

namespace Brenlow {

HVX_REGISTER_CLASS(BallClass2, "BallClass2")

BallClass2::BallClass2() = default;
BallClass2::BallClass2(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
BallClass2::BallClass2(const BallClass2& other) = default;
BallClass2::~BallClass2() = default;

Core::Object* BallClass2::Clone() const { return new (__FILE__, __LINE__) BallClass2(*this); }

}  // namespace Brenlow
