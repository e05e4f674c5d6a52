#pragma once
// What every game object class repeats, written once: the engine's
// constructors, a Clone that goes through the class's own copy constructor
// (where a class starts a copy's counters), and the saved-game record,
// which is the engine part, then the state machines the class names in
// SavedMachines(), then the fields its SavedFields() names (each a std::tie
// of the members, in the order they are saved; a class without one saves
// nothing of its own). The whole record is read before any of it is
// applied, so a record that fails anywhere leaves the object as it was.
//
// A class is `class IceClass : public GameSprite<IceClass>` with
// HVX_DECLARE_CLASS(IceClass), `using GameSprite::GameSprite;` and its
// SavedFields(); its source file keeps HVX_REGISTER_CLASS and its
// behaviour. Texts, cameras and particle systems name their engine class
// as the second argument. A class with machines builds them in their
// members' initializers and copies them with CopyMachine in its copy
// constructor, so that a copy drives its own machine from where the
// original's stands.

#include <cstdint>
#include <tuple>
#include <vector>

#include "core/Core_File.h"
#include "game/brenlow_SavedFields.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Halvex_StateMachine.h"

namespace Brenlow {

using AnimationList = std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>;

// A machine of its own for owner, standing where source stands.
template <class Owner>
Core::SmartPtr<Halvex::StateMachine<Owner>> CopyMachine(const Core::SmartPtr<Halvex::StateMachine<Owner>>& source,
                                                        Owner* owner) {
  if (!source) return {};
  Core::SmartPtr<Halvex::StateBase<Owner>> copy = source->CloneState();
  Core::SmartPtr<Halvex::StateMachine<Owner>> machine(static_cast<Halvex::StateMachine<Owner>*>(copy.Get()));
  machine->SetOwner(owner);
  return machine;
}

// One state of a two-state machine: its name, least time, what it does on
// entry, and when it hands over to the other state.
template <class Owner>
struct SwingState {
  const char* name;
  float minTime;
  typename Halvex::StateBase<Owner>::StateCallback enter;
  typename Halvex::StateBase<Owner>::Condition leaveWhen;
};

// A named machine of two states that hand over to each other, standing in
// state `initial` (0 or 1) at its start.
template <class Owner>
Core::SmartPtr<Halvex::StateMachine<Owner>> SwingMachine(const char* name, const SwingState<Owner>& first,
                                                          const SwingState<Owner>& second, std::int32_t initial,
                                                          Owner* owner) {
  typename Halvex::StateMachine<Owner>::StateList states;
  const SwingState<Owner>* specs[2] = {&first, &second};
  for (std::int32_t i = 0; i < 2; ++i) {
    Core::SmartPtr<Halvex::State<Owner>> state = new (__FILE__, __LINE__) Halvex::State<Owner>(specs[i]->minTime);
    state->SetName(specs[i]->name);
    state->SetOnEnter(specs[i]->enter);
    state->AddTransition(1 - i, specs[i]->leaveWhen, 0.0f);
    states.push_back(Core::SmartPtr<Halvex::StateBase<Owner>>(state.Get()));
  }
  Core::SmartPtr<Halvex::StateMachine<Owner>> machine =
      new (__FILE__, __LINE__) Halvex::StateMachine<Owner>(states, initial, 0.0f, owner);
  machine->SetName(name);
  return machine;
}

template <class Derived, class Base = Halvex::Sprite>
class GameSprite : public Base {
public:
  using Base::Base;
  GameSprite() = default;
  // A copy is the engine part only: each class's copy constructor decides
  // which of its own fields a copy carries.
  GameSprite(const GameSprite& other) : Base(other) {}
  ~GameSprite() override = default;

  Core::Object* Clone() const override {
    return new (__FILE__, __LINE__) Derived(static_cast<const Derived&>(*this));
  }

protected:
  // The class's part of its record, between the engine's fields and the
  // script part: its machines, then its fields. Read into copies (a
  // machine's read hands back its own commits) and applied with the engine
  // part once the whole record has been read.
  void SaveClassPart(Core::File& file) override {
    if constexpr (requires(Derived& d) { d.SavedMachines(); }) {
      std::apply([&file](auto&... machines) { (machines->Save(file), ...); }, Self().SavedMachines());
    }
    if constexpr (requires(Derived& d) { d.SavedFields(); }) {
      std::apply([&file](auto&... fields) { WriteFields(file, fields...); }, Self().SavedFields());
    }
  }

  bool ReadClassPart(Core::File& file) override {
    pending_.clear();
    if constexpr (requires(Derived& d) { d.SavedMachines(); }) {
      std::apply(
          [this, &file](auto&... machines) {
            ((void)(file.Failed() || machines->ReadRecord(file, machines->StateCount(), pending_)), ...);
          },
          Self().SavedMachines());
    }
    if constexpr (requires(Derived& d) { d.SavedFields(); }) {
      std::apply([this, &file](auto&... fields) { StageFields(file, pending_, fields...); }, Self().SavedFields());
    }
    if (file.Failed()) pending_.clear();
    return !file.Failed();
  }

  void CommitClassPart() override {
    ReadCommits commits = std::move(pending_);
    pending_.clear();
    for (auto& commit : commits) commit();
  }

private:
  Derived& Self() { return static_cast<Derived&>(*this); }

  ReadCommits pending_;
};

}  // namespace Brenlow
