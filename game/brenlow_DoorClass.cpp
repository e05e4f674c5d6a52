#include "game/brenlow_DoorClass.h"

#include "game/brenlow_DoorClass_anim_StateMachine.h"
#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_SavedFields.h"

namespace Brenlow {

HVX_REGISTER_CLASS(DoorClass, "DoorClass")

DoorClass::DoorClass() : anim(CreateDoorAnimMachine(this)) {}

DoorClass::DoorClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations)
    : Halvex::Sprite(animations), anim(CreateDoorAnimMachine(this)) {}

DoorClass::DoorClass(const DoorClass& other) : Halvex::Sprite(other) {
  anim = static_cast<Halvex::StateMachine<DoorClass>*>(other.anim->CloneState().Get());
  anim->SetOwner(this);
}

DoorClass::~DoorClass() = default;

Core::Object* DoorClass::Clone() const { return new (__FILE__, __LINE__) DoorClass(*this); }

void DoorClass::Save(Core::File& file) {
  Halvex::Sprite::Save(file);
  anim->Save(file);
  WriteFields(file, open);
}

void DoorClass::Load(Core::File& file) {
  Halvex::Sprite::Load(file);
  if (!file.Failed()) anim->Load(file);
  ReadFields(file, open);
}

void DoorClass::OnStart() { SetCanCollide(*this, 32, true); }

void DoorClass::Update(float dt) {
  if (IsGamePaused()) return;
  anim->Update(dt);
}

void DoorClass::EnterClosed(float) {
  SelectAnimation(*this, 0, true);
  PlayAnimation(*this, true);
}

void DoorClass::EnterOpen(float) {
  SelectAnimation(*this, 1, true);
  PlayAnimation(*this, true);
}

bool DoorClass::IsOpenAsked(float) { return open != 0; }
bool DoorClass::IsShutAsked(float) { return open == 0; }

}  // namespace Brenlow
