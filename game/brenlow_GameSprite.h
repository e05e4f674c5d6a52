#pragma once
// What every game object class repeats, written once: the engine's
// constructors, a Clone that goes through the class's own copy constructor
// (where a class starts a copy's counters), and the saved-game record,
// which is the engine part, then the state machines the class names in
// SavedMachines(), then the fields its SavedFields() names (each a std::tie
// of the members, in the order they are saved; a class without one saves
// nothing of its own).
//
// A class is `class IceClass : public GameSprite<IceClass>` with
// HVX_DECLARE_CLASS(IceClass), `using GameSprite::GameSprite;` and its
// SavedFields(); its source file keeps HVX_REGISTER_CLASS and its
// behaviour. Texts, cameras and particle systems name their engine class
// as the second argument. A class with machines builds them in their
// members' initializers and copies them with CopyMachine in its copy
// constructor, so that a copy drives its own machine from where the
// original's stands.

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

  void Save(Core::File& file) override {
    Base::Save(file);
    if constexpr (requires(Derived& d) { d.SavedMachines(); }) {
      std::apply([&file](auto&... machines) { (machines->Save(file), ...); }, Self().SavedMachines());
    }
    if constexpr (requires(Derived& d) { d.SavedFields(); }) {
      std::apply([&file](auto&... fields) { WriteFields(file, fields...); }, Self().SavedFields());
    }
  }

  // A machine reads nothing from a stream that has failed already.
  void Load(Core::File& file) override {
    Base::Load(file);
    if constexpr (requires(Derived& d) { d.SavedMachines(); }) {
      std::apply([&file](auto&... machines) { ((file.Failed() ? void() : machines->Load(file)), ...); },
                 Self().SavedMachines());
    }
    if constexpr (requires(Derived& d) { d.SavedFields(); }) {
      std::apply([&file](auto&... fields) { ReadFields(file, fields...); }, Self().SavedFields());
    }
  }

private:
  Derived& Self() { return static_cast<Derived&>(*this); }
};

}  // namespace Brenlow
