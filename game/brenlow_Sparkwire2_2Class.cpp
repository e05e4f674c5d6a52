#include "game/brenlow_Sparkwire2_2Class.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Sparkwire2_2Class, "Sparkwire2_2Class")

Sparkwire2_2Class::Sparkwire2_2Class() = default;
Sparkwire2_2Class::Sparkwire2_2Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
Sparkwire2_2Class::Sparkwire2_2Class(const Sparkwire2_2Class& other) = default;
Sparkwire2_2Class::~Sparkwire2_2Class() = default;

Core::Object* Sparkwire2_2Class::Clone() const { return new (__FILE__, __LINE__) Sparkwire2_2Class(*this); }

}  // namespace Brenlow
