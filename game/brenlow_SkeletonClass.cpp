#include "game/brenlow_SkeletonClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(SkeletonClass, "SkeletonClass")

SkeletonClass::SkeletonClass() = default;
SkeletonClass::SkeletonClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
SkeletonClass::SkeletonClass(const SkeletonClass& other) = default;
SkeletonClass::~SkeletonClass() = default;

Core::Object* SkeletonClass::Clone() const { return new (__FILE__, __LINE__) SkeletonClass(*this); }

}  // namespace Brenlow
