#include "game/brenlow_SpikeClass.h"

#include "game/brenlow_MyGame.h"
#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_SavedFields.h"
#include "game/brenlow_SpikeClass_moveSM_StateMachine.h"

namespace Brenlow {

HVX_REGISTER_CLASS(SpikeClass, "SpikeClass")

SpikeClass::SpikeClass() : moveSM(CreateSpikeMoveMachine(this)) {}

SpikeClass::SpikeClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations)
    : Halvex::Sprite(animations), moveSM(CreateSpikeMoveMachine(this)) {}

SpikeClass::SpikeClass(const SpikeClass& other) : Halvex::Sprite(other) {
  moveSM = static_cast<Halvex::StateMachine<SpikeClass>*>(other.moveSM->CloneState().Get());
  moveSM->SetOwner(this);
}

SpikeClass::~SpikeClass() = default;

Core::Object* SpikeClass::Clone() const { return new (__FILE__, __LINE__) SpikeClass(*this); }

void SpikeClass::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  moveSM->Save(file);
  WriteFields(file, lastPaused);
}

void SpikeClass::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  if (!file.Failed()) moveSM->Load(file);
  ReadFields(file, lastPaused);
}

void SpikeClass::OnStart() { lastPaused = 0; }

void SpikeClass::Update(float dt) {
  const std::int32_t paused = IsGamePaused() ? 1 : 0;
  if (!paused) moveSM->Update(dt);
  if (lastPaused != paused) {
    PauseAnimation(*this);
    if (lastPaused) PlayAnimation(*this, true);
    lastPaused = paused;
  }
}

// With only the two pictures both callbacks flip the trap, so every state
// entry shows the other picture.
void SpikeClass::ToggleUp(float) { SelectAnimation(*this, CurrentAnimation(*this) != 0 ? 0 : 1, true); }
void SpikeClass::ToggleDown(float) { SelectAnimation(*this, CurrentAnimation(*this) != 1 ? 1 : 0, true); }
bool SpikeClass::AlwaysTrue(float) { return true; }

}  // namespace Brenlow
