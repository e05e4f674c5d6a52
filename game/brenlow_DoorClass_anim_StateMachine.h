#pragma once
// Builds the "anim" machine of a DoorClass with the given owner.

#include "halvex/Halvex_StateMachine.h"

namespace Brenlow {

class DoorClass;

Core::SmartPtr<Halvex::StateMachine<DoorClass>> CreateDoorAnimMachine(DoorClass* owner);

}  // namespace Brenlow
