#pragma once
// What every game sprite class repeats, written once: the engine's
// constructors, a Clone that goes through the class's own copy constructor
// (where a class starts a copy's counters), and the saved-game record, which
// is the engine part followed by the fields the class names in SavedFields()
// (a std::tie of its gameplay fields, in the order they are saved).
//
// A class is `class IceClass : public GameSprite<IceClass>` with
// HVX_DECLARE_CLASS(IceClass), `using GameSprite::GameSprite;` and its
// SavedFields(); its source file keeps HVX_REGISTER_CLASS and its
// behaviour.

#include <tuple>
#include <vector>

#include "core/Core_File.h"
#include "game/brenlow_SavedFields.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"

namespace Brenlow {

using AnimationList = std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>;

template <class Derived, class Base = Halvex::Sprite>
class GameSprite : public Base {
public:
  GameSprite() = default;
  explicit GameSprite(const AnimationList& animations) : Base(animations) {}
  // A copy is the engine part only: each class's copy constructor decides
  // which of its own fields a copy carries.
  GameSprite(const GameSprite& other) : Base(other) {}
  ~GameSprite() override = default;

  Core::Object* Clone() const override {
    return new (__FILE__, __LINE__) Derived(static_cast<const Derived&>(*this));
  }

  void Save(Core::File& file) override {
    Base::Save(file);
    std::apply([&file](auto&... fields) { WriteFields(file, fields...); }, Self().SavedFields());
  }

  void Load(Core::File& file) override {
    Base::Load(file);
    std::apply([&file](auto&... fields) { ReadFields(file, fields...); }, Self().SavedFields());
  }

private:
  Derived& Self() { return static_cast<Derived&>(*this); }
};

}  // namespace Brenlow
