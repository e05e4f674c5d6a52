/*
 * A sprite that leaves its whole update to RunWire, passing itself, lastPaused and the name
 * "door2". Its saved record is the sprite's part followed by lastPaused.
 */
#include "game/brenlow_Sparkwire1_1Class.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Sparkwire1_1Class, "Sparkwire1_1Class")

Sparkwire1_1Class::Sparkwire1_1Class() = default;
Sparkwire1_1Class::Sparkwire1_1Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
Sparkwire1_1Class::Sparkwire1_1Class(const Sparkwire1_1Class& other) : Halvex::Sprite(other) {}
Sparkwire1_1Class::~Sparkwire1_1Class() = default;

Core::Object* Sparkwire1_1Class::Clone() const { return new (__FILE__, __LINE__) Sparkwire1_1Class(*this); }

void Sparkwire1_1Class::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  WriteFields(file, lastPaused);
}

// Reads in the order Save wrote; swapping the two would take lastPaused from the sprite's bytes
// and shift everything after it.
void Sparkwire1_1Class::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  ReadFields(file, lastPaused);
}

void Sparkwire1_1Class::OnStart() { lastPaused = 0; }

void Sparkwire1_1Class::Update(float) { RunWire(*this, lastPaused, {"door2"}, false); }

}  // namespace Brenlow
