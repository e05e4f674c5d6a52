#include "game/brenlow_BoxClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(BoxClass, "BoxClass")

BoxClass::BoxClass() = default;
BoxClass::BoxClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
BoxClass::BoxClass(const BoxClass& other) = default;
BoxClass::~BoxClass() = default;

Core::Object* BoxClass::Clone() const { return new (__FILE__, __LINE__) BoxClass(*this); }

}  // namespace Brenlow
