/*
 * Sets up the spike's two-state machine: S1 calls ToggleUp and S0 calls ToggleDown, both with 3.0f
 * and the condition AlwaysTrue.
 */
#include "game/brenlow_SpikeClass_moveSM_StateMachine.h"

#include "game/brenlow_SpikeClass.h"
#include "game/brenlow_TwoStateMachine.h"

namespace Brenlow {

Core::SmartPtr<Halvex::StateMachine<SpikeClass>> CreateSpikeMoveMachine(SpikeClass* owner) {
  return BuildTwoStateMachine<SpikeClass>(owner, "moveSM", {"S1", 3.0f, &SpikeClass::ToggleUp, &SpikeClass::AlwaysTrue},
                                          {"S0", 3.0f, &SpikeClass::ToggleDown, &SpikeClass::AlwaysTrue}, 1);
}

}  // namespace Brenlow
