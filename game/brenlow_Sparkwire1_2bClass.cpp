/*
 * Registers a wire sprite whose whole behaviour is one call to RunWire per tick, given the sprite,
 * its lastPaused and the names of three doors. Starting resets lastPaused, while saving and
 * loading carry it along after the sprite's own state.
 */
#include "game/brenlow_Sparkwire1_2bClass.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Sparkwire1_2bClass, "Sparkwire1_2bClass")

Sparkwire1_2bClass::Sparkwire1_2bClass() = default;
Sparkwire1_2bClass::Sparkwire1_2bClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
Sparkwire1_2bClass::Sparkwire1_2bClass(const Sparkwire1_2bClass& other) : Halvex::Sprite(other) {}
Sparkwire1_2bClass::~Sparkwire1_2bClass() = default;

Core::Object* Sparkwire1_2bClass::Clone() const { return new (__FILE__, __LINE__) Sparkwire1_2bClass(*this); }

void Sparkwire1_2bClass::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  WriteFields(file, lastPaused);
}

void Sparkwire1_2bClass::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  // Must read the same fields in the same order as Save writes them, or the data after them
  // shifts.
  ReadFields(file, lastPaused);
}

void Sparkwire1_2bClass::OnStart() { lastPaused = 0; }

void Sparkwire1_2bClass::Update(float) { RunWire(*this, lastPaused, {"smalldoora1", "smalldoora2", "smalldoora3"}, true); }

}  // namespace Brenlow
