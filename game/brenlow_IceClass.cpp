#include "game/brenlow_IceClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(IceClass, "IceClass")

IceClass::IceClass() = default;
IceClass::IceClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
IceClass::IceClass(const IceClass& other) = default;
IceClass::~IceClass() = default;

Core::Object* IceClass::Clone() const { return new (__FILE__, __LINE__) IceClass(*this); }

}  // namespace Brenlow
