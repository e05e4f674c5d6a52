#include "game/brenlow_GcolorClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(GcolorClass, "GcolorClass")

GcolorClass::GcolorClass() = default;
GcolorClass::GcolorClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
GcolorClass::GcolorClass(const GcolorClass& other) = default;
GcolorClass::~GcolorClass() = default;

Core::Object* GcolorClass::Clone() const { return new (__FILE__, __LINE__) GcolorClass(*this); }

}  // namespace Brenlow
