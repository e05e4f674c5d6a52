#include "game/brenlow_SoundClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(SoundClass, "SoundClass")

SoundClass::SoundClass() = default;
SoundClass::SoundClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
SoundClass::SoundClass(const SoundClass& other) = default;
SoundClass::~SoundClass() = default;

Core::Object* SoundClass::Clone() const { return new (__FILE__, __LINE__) SoundClass(*this); }

}  // namespace Brenlow
