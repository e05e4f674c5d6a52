#include "game/brenlow_RainClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(RainClass, "RainClass")

RainClass::RainClass() = default;
RainClass::RainClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
RainClass::RainClass(const RainClass& other) = default;
RainClass::~RainClass() = default;

Core::Object* RainClass::Clone() const { return new (__FILE__, __LINE__) RainClass(*this); }

}  // namespace Brenlow
