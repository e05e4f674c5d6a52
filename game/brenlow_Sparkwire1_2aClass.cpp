#include "game/brenlow_Sparkwire1_2aClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Sparkwire1_2aClass, "Sparkwire1_2aClass")

Sparkwire1_2aClass::Sparkwire1_2aClass() = default;
Sparkwire1_2aClass::Sparkwire1_2aClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
Sparkwire1_2aClass::Sparkwire1_2aClass(const Sparkwire1_2aClass& other) = default;
Sparkwire1_2aClass::~Sparkwire1_2aClass() = default;

Core::Object* Sparkwire1_2aClass::Clone() const { return new (__FILE__, __LINE__) Sparkwire1_2aClass(*this); }

}  // namespace Brenlow
