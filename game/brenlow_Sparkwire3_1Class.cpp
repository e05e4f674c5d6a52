/*
 * Registers a wire sprite tied to the single door "door3"; its tick ignores the time step and
 * leaves the work to RunWire, passing the sprite and its lastPaused.
 */
#include "game/brenlow_Sparkwire3_1Class.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(Sparkwire3_1Class, "Sparkwire3_1Class")

Sparkwire3_1Class::Sparkwire3_1Class() = default;
Sparkwire3_1Class::Sparkwire3_1Class(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
Sparkwire3_1Class::Sparkwire3_1Class(const Sparkwire3_1Class& other) : Halvex::Sprite(other) {}
Sparkwire3_1Class::~Sparkwire3_1Class() = default;

Core::Object* Sparkwire3_1Class::Clone() const { return new (__FILE__, __LINE__) Sparkwire3_1Class(*this); }

void Sparkwire3_1Class::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  WriteFields(file, lastPaused);
}

void Sparkwire3_1Class::Load(Core::File& file) {
  // The sprite's part has to be read before lastPaused because Save writes them in that order; a
  // field added here needs its match there.
  Halvex::Sprite::Load(file);
  ReadFields(file, lastPaused);
}

void Sparkwire3_1Class::OnStart() { lastPaused = 0; }

void Sparkwire3_1Class::Update(float) { RunWire(*this, lastPaused, {"door3"}, false); }

}  // namespace Brenlow
