#pragma once
// Builds the "moveSM" machine of a SpikeClass with the given owner.

#include "halvex/Halvex_StateMachine.h"

namespace Brenlow {

class SpikeClass;

Core::SmartPtr<Halvex::StateMachine<SpikeClass>> CreateSpikeMoveMachine(SpikeClass* owner);

}  // namespace Brenlow
