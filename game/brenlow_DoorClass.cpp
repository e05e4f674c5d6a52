/*
 * Links the door's open flag to its machine: the two conditions read the flag, and the enter
 * callbacks switch the animation.
 */
#include "game/brenlow_DoorClass.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_PlayRules.h"

namespace Brenlow {

HVX_REGISTER_CLASS(DoorClass, "DoorClass")

void DoorClass::OnStart() { SetCanCollide(*this, 32, true); }

void DoorClass::Update(float dt) {
  // Paused frames do not reach the machine, so no state changes then.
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
