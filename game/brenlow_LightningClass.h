#pragma once
// Lightning: an element (brenlow_ElementSprite.h) that starts with its
// collision layers set.

#include "game/brenlow_ElementSprite.h"

namespace Brenlow {

class LightningClass : public ElementSprite<LightningClass> {
  HVX_DECLARE_CLASS(LightningClass)

public:
  using ElementSprite::ElementSprite;

  void OnStart() override;
};

}  // namespace Brenlow
