#include "game/brenlow_FallClass.h"

#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_PlayRules.h"

namespace Brenlow {

HVX_REGISTER_CLASS(FallClass, "FallClass")

void FallClass::OnStart() { SetCanCollide(*this, 32, true); }

void FallClass::Update(float) {
  if (IsGamePaused()) return;
  // Every test runs, in this order, whatever an earlier one found.
  bool found = false;
  found |= TouchesStaticSegment(*this, 1);
  found |= TouchesStaticSegment(*this, 10);
  found |= TouchesObjectSegment(*this, 1);   // the top of an ice block
  found |= TouchesObjectSegment(*this, 10);  // the top of "fall1" or "fall2"
  found |= TouchesObjectSegment(*this, 11);  // the top of "fall"
  for (const char* door : {"door2", "door3", "door4", "smalldoora1", "smalldoora2", "smalldoora3"}) {
    found |= Touches(*this, door);
  }
  landed = found ? 1 : 0;
  if (landed) {
    fallSpeed = 0;
  } else if (fallSpeed >= -99) {
    fallSpeed -= 1;
  }
  SetVelocity(Math::Vector2D(0.0f, static_cast<float>(fallSpeed)));
}

}  // namespace Brenlow
