/*
 * A sprite with its own registered name that gives RunWire the name "door2" and lastPaused in
 * every update. Save puts lastPaused behind the sprite's part of the record.
 */
#include "game/brenlow_Sparkwire1_2aClass.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Sparkwire1_2aClass, "Sparkwire1_2aClass")

Sparkwire1_2aClass::Sparkwire1_2aClass() = default;
Sparkwire1_2aClass::Sparkwire1_2aClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
Sparkwire1_2aClass::Sparkwire1_2aClass(const Sparkwire1_2aClass& other) : Halvex::Sprite(other) {}
Sparkwire1_2aClass::~Sparkwire1_2aClass() = default;

Core::Object* Sparkwire1_2aClass::Clone() const { return new (__FILE__, __LINE__) Sparkwire1_2aClass(*this); }

void Sparkwire1_2aClass::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  WriteFields(file, lastPaused);
}

// The sprite's part has to come first, as in Save, or both reads would start at the wrong place in
// the record.
void Sparkwire1_2aClass::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  ReadFields(file, lastPaused);
}

void Sparkwire1_2aClass::OnStart() { lastPaused = 0; }

void Sparkwire1_2aClass::Update(float) { RunWire(*this, lastPaused, {"door2"}, false); }

}  // namespace Brenlow
