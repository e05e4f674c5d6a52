#include "game/brenlow_LightningClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(LightningClass, "LightningClass")

LightningClass::LightningClass() = default;
LightningClass::LightningClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
LightningClass::LightningClass(const LightningClass& other) = default;
LightningClass::~LightningClass() = default;

Core::Object* LightningClass::Clone() const { return new (__FILE__, __LINE__) LightningClass(*this); }

}  // namespace Brenlow
