#pragma once
// Rain: an element (brenlow_ElementSprite.h) with nothing of its own.

#include "game/brenlow_ElementSprite.h"

namespace Brenlow {

class RainClass : public ElementSprite<RainClass> {
  HVX_DECLARE_CLASS(RainClass)

public:
  using ElementSprite::ElementSprite;
};

}  // namespace Brenlow
