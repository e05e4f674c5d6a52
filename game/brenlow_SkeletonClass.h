#pragma once
// SkeletonClass: a sprite of the game's content. Its rules come with the object
// classes' own work; until then it is a plain sprite under its own name.

#include <vector>

#include "halvex/Halvex_Sprite.h"

namespace Brenlow {

class SkeletonClass : public Halvex::Sprite {
  HVX_DECLARE_CLASS(SkeletonClass)

public:
  SkeletonClass();
  explicit SkeletonClass(const std::vector<Core::SmartPtr<Halvex::SpriteAnimation>>& animations);
  SkeletonClass(const SkeletonClass& other);
  ~SkeletonClass() override;

  Core::Object* Clone() const override;
};

}  // namespace Brenlow
