/*
 * The switch sprite for "door1", which leaves its per-frame work to RunSwitch and itself only
 * resets, saves and loads the countdown that call works on.
 */
#include "game/brenlow_SwitchClass.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(SwitchClass, "SwitchClass")

SwitchClass::SwitchClass() = default;
SwitchClass::SwitchClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations) : Halvex::Sprite(animations) {}
SwitchClass::SwitchClass(const SwitchClass& other) : Halvex::Sprite(other) {}
SwitchClass::~SwitchClass() = default;

Core::Object* SwitchClass::Clone() const { return new (__FILE__, __LINE__) SwitchClass(*this); }

void SwitchClass::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  // Written after the sprite's data; Load has to mirror any field added here.
  WriteFields(file, releaseCountdown);
}

void SwitchClass::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  ReadFields(file, releaseCountdown);
}

void SwitchClass::OnStart() { releaseCountdown = 0; }

// The two lists name the same door with opposite values, 1 and 0.
void SwitchClass::Update(float) { RunSwitch(*this, releaseCountdown, {{"door1", 1}}, {{"door1", 0}}); }

}  // namespace Brenlow
