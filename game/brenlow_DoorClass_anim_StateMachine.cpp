/*
 * Gives each door state its least time, entry callback and leaving condition: CLOSED leaves when
 * open is nonzero, OPEN when it is 0.
 */
#include "game/brenlow_DoorClass_anim_StateMachine.h"

#include "game/brenlow_DoorClass.h"
#include "game/brenlow_TwoStateMachine.h"

namespace Brenlow {

Core::SmartPtr<Halvex::StateMachine<DoorClass>> CreateDoorAnimMachine(DoorClass* owner) {
  return BuildTwoStateMachine<DoorClass>(owner, "anim", {"CLOSED", 0.5f, &DoorClass::EnterClosed, &DoorClass::IsOpenAsked},
                                         {"OPEN", 0.5f, &DoorClass::EnterOpen, &DoorClass::IsShutAsked}, 0);
}

}  // namespace Brenlow
