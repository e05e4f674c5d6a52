#include "game/brenlow_FireClass.h"

#include "game/brenlow_FindObject.h"
#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_PlayerClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(FireClass, "FireClass")

void FireClass::OnStart() { lastPaused = 0; }

void FireClass::Update(float) {
  // No pause test: a fade that has begun goes on while the game is paused.
  if (GetOpacity() < 1.0f) {
    SetOpacity(static_cast<float>(static_cast<double>(GetOpacity()) - 0.005));
    SetCanCollide(*this, 0, false);
  }
  if (GetOpacity() < 0.4f) Destroy();
  if (GetOpacity() == 1.0f) {
    // Both tests see the fire still burning, so rain and the player in one
    // frame put it out and still kill him. A cloud that forms wholly inside
    // the fire rains on it, though the outlines never cross.
    if (Overlaps(*this, "rain")) SetOpacity(0.99f);
    if (Touches(*this, "player")) {
      if (PlayerClass* player = FindObject<PlayerClass>("player")) player->dead = 1;
    }
  }
  FollowPause(*this, lastPaused);
}

}  // namespace Brenlow
