#pragma once
// The shape every machine of the game's world objects has: two states, each
// with a minimum time, an enter callback and one transition to the other
// state (hold time 0). The generated builders of the door, spike and
// skeleton machines differ only in their names, times and callbacks.

#include <cstdint>

#include "halvex/Halvex_StateMachine.h"

namespace Brenlow {

template <class T>
struct TwoStateSpec {
  const char* name;
  float minTime;
  typename Halvex::StateBase<T>::StateCallback onEnter;
  typename Halvex::StateBase<T>::Condition condition;  // leads to the other state
};

template <class T>
Core::SmartPtr<Halvex::StateMachine<T>> BuildTwoStateMachine(T* owner, const char* machineName,
                                                            const TwoStateSpec<T>& state0,
                                                            const TwoStateSpec<T>& state1,
                                                            std::int32_t initial) {
  typename Halvex::StateMachine<T>::StateList states;
  states.reserve(2);
  const TwoStateSpec<T>* specs[2] = {&state0, &state1};
  for (std::int32_t i = 0; i < 2; ++i) {
    Core::SmartPtr<Halvex::State<T>> state(new (__FILE__, __LINE__) Halvex::State<T>(specs[i]->minTime));
    state->SetName(specs[i]->name);
    state->SetOnEnter(specs[i]->onEnter);
    state->AddTransition(1 - i, specs[i]->condition, 0.0f);
    states.push_back(Core::SmartPtr<Halvex::StateBase<T>>(state.Get()));
  }
  Core::SmartPtr<Halvex::StateMachine<T>> machine(new (__FILE__, __LINE__)
                                                      Halvex::StateMachine<T>(states, initial, 0.0f, owner));
  machine->SetName(machineName);
  return machine;
}

}  // namespace Brenlow
