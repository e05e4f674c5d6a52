#include "game/brenlow_EraseClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(EraseClass, "EraseClass")

EraseClass::EraseClass() = default;
EraseClass::EraseClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
EraseClass::EraseClass(const EraseClass& other) = default;
EraseClass::~EraseClass() = default;

Core::Object* EraseClass::Clone() const { return new (__FILE__, __LINE__) EraseClass(*this); }

}  // namespace Brenlow
