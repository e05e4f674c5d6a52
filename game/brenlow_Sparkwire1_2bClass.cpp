#include "game/brenlow_Sparkwire1_2bClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Sparkwire1_2bClass, "Sparkwire1_2bClass")

Sparkwire1_2bClass::Sparkwire1_2bClass() = default;
Sparkwire1_2bClass::Sparkwire1_2bClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
Sparkwire1_2bClass::Sparkwire1_2bClass(const Sparkwire1_2bClass& other) = default;
Sparkwire1_2bClass::~Sparkwire1_2bClass() = default;

Core::Object* Sparkwire1_2bClass::Clone() const { return new (__FILE__, __LINE__) Sparkwire1_2bClass(*this); }

}  // namespace Brenlow
