#pragma once
// Builds the "enemy" machine of a SkeletonClass with the given owner.

#include "halvex/Halvex_StateMachine.h"

namespace Brenlow {

class SkeletonClass;

Core::SmartPtr<Halvex::StateMachine<SkeletonClass>> CreateSkeletonEnemyMachine(SkeletonClass* owner);

}  // namespace Brenlow
