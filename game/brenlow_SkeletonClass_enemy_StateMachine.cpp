/*
 * Describes the skeleton's pacing as two states, Left and Right, with AlwaysTrue as the condition
 * of both.
 */
#include "game/brenlow_SkeletonClass_enemy_StateMachine.h"

#include "game/brenlow_SkeletonClass.h"
#include "game/brenlow_TwoStateMachine.h"

namespace Brenlow {

// Called from a member initializer of SkeletonClass, so owner is still under construction here.
Core::SmartPtr<Halvex::StateMachine<SkeletonClass>> CreateSkeletonEnemyMachine(SkeletonClass* owner) {
  return BuildTwoStateMachine<SkeletonClass>(owner, "enemy",
                                             {"Left", 2.0f, &SkeletonClass::GoLeft, &SkeletonClass::AlwaysTrue},
                                             {"Right", 2.0f, &SkeletonClass::GoRight, &SkeletonClass::AlwaysTrue}, 1);
}

}  // namespace Brenlow
