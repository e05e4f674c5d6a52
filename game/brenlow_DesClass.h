#pragma once
// A combination point: spawned by a lying ball that shot balls touched on
// two frames, it acts in its second unpaused update. It takes every ball
// touching it, counts the colours with its own, makes the element the
// colours call for, with its sound, and goes; the counted balls go too,
// element or not.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

enum class Element : std::int32_t { None, Rain, Lightning, Ice, Explosion };
// The element for the counts of red, blue, green and yellow balls.
Element ElementFor(std::int32_t red, std::int32_t blue, std::int32_t green, std::int32_t yellow);

class DesClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(DesClass)

public:
  DesClass();
  explicit DesClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  // A clone acts in its second update; its colour comes from its spawner.
  DesClass(const DesClass& other);
  ~DesClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void Update(float dt) override;

  std::int32_t actCountdown = 0;
  std::int32_t ballColor = 0;
};

}  // namespace Brenlow
