#include "game/brenlow_SpikeClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(SpikeClass, "SpikeClass")

SpikeClass::SpikeClass() = default;
SpikeClass::SpikeClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
SpikeClass::SpikeClass(const SpikeClass& other) = default;
SpikeClass::~SpikeClass() = default;

Core::Object* SpikeClass::Clone() const { return new (__FILE__, __LINE__) SpikeClass(*this); }

}  // namespace Brenlow
