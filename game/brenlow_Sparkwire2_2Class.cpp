/*
 * Registers a wire sprite tied to the single door "door4"; its tick ignores the time step and
 * leaves the work to RunWire, passing the sprite and its lastPaused.
 */
#include "game/brenlow_Sparkwire2_2Class.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Sparkwire2_2Class, "Sparkwire2_2Class")

Sparkwire2_2Class::Sparkwire2_2Class() = default;
Sparkwire2_2Class::Sparkwire2_2Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
Sparkwire2_2Class::Sparkwire2_2Class(const Sparkwire2_2Class& other) : Halvex::Sprite(other) {}
Sparkwire2_2Class::~Sparkwire2_2Class() = default;

Core::Object* Sparkwire2_2Class::Clone() const { return new (__FILE__, __LINE__) Sparkwire2_2Class(*this); }

void Sparkwire2_2Class::Save(Core::File& file) {
  // The sprite's part goes first and lastPaused second; Load repeats this order, so a new field
  // has to be added to both at the same place.
  Halvex::Sprite::Save(file);
  WriteFields(file, lastPaused);
}

void Sparkwire2_2Class::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  ReadFields(file, lastPaused);
}

void Sparkwire2_2Class::OnStart() { lastPaused = 0; }

void Sparkwire2_2Class::Update(float) { RunWire(*this, lastPaused, {"door4"}, false); }

}  // namespace Brenlow
