#pragma once
// A fire: it burns while its opacity is exactly 1.0 and kills the player who
// touches it. Rain sets the opacity to 0.99, which starts a fade of 0.005 a
// frame during which it neither kills nor blocks group 0; below 0.4 it goes.

#include <cstdint>
#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class FireClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(FireClass)

public:
  FireClass();
  explicit FireClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  FireClass(const FireClass& other);
  ~FireClass() override;

  Core::Object* Clone() const override;
  void Save(Core::File& file) override;
  void Load(Core::File& file) override;
  void OnStart() override;
  void Update(float dt) override;

  std::int32_t lastPaused = 0;
};

}  // namespace Brenlow
