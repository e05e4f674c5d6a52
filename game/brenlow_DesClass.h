#pragma once
// A combination point: spawned by a lying ball that shot balls touched on
// two frames, it acts in its second unpaused update. It takes every ball
// touching it, counts the colours with its own, makes the element the
// colours call for, with its sound, and goes; the counted balls go too,
// element or not.

#include <cstdint>
#include <tuple>

#include "game/brenlow_GameSprite.h"

namespace Brenlow {

enum class Element : std::int32_t { None, Rain, Lightning, Ice, Explosion };
// The element for the counts of red, blue, green and yellow balls.
Element ElementFor(std::int32_t red, std::int32_t blue, std::int32_t green, std::int32_t yellow);

class DesClass : public GameSprite<DesClass> {
  HVX_DECLARE_CLASS(DesClass)

public:
  using GameSprite::GameSprite;
  DesClass() = default;
  // A clone acts in its second update; its colour comes from its spawner.
  DesClass(const DesClass& other) : GameSprite(other), actCountdown(3), ballColor(0) {}
  auto SavedFields() { return std::tie(actCountdown, ballColor); }

  void Update(float dt) override;

  std::int32_t actCountdown = 0;
  std::int32_t ballColor = 0;
};

}  // namespace Brenlow
