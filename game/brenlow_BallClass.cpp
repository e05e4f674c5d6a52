/*
 * Ends a moving ball by age or by contact. Update reads the collision results, runs down
 * lifeFrames and, on contact, passes the number of coloured balls touched to LieDown, which swaps
 * this ball for a clone of the lying prototype its colour index selects.
 */
#include "game/brenlow_BallClass.h"

#include "game/brenlow_BallClass2.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_PlayRules.h"
#include "halvex/Halvex_Layer.h"

namespace Brenlow {

HVX_REGISTER_CLASS(BallClass, "BallClass")

namespace {
const char* const kLyingPrototypes[5] = {nullptr, "redball2", "blueball2", "greenball2", "yellowball2"};
}

void BallClass::Update(float dt) {
  (void)dt;
  if (IsGamePaused()) return;
  const Halvex::CollisionResultsHandle results = GetCollisionResults();
  bool stopped = results.IsCollidedWithLineSegment(1) || results.IsCollidedWithLineSegment(2) ||
                 results.IsCollidedWithLineSegment(11);
  for (const char* name : {"redball2", "blueball2", "greenball2", "yellowball2", "ice"}) {
    if (!stopped && results.IsCollidedWithSprite(name, true)) stopped = true;
  }
  // Zero means the ball does not age.
  if (lifeFrames != 0) {
    if (lifeFrames < 60) SetOpacity(GetOpacity() - 0.016667f);
    if (lifeFrames == 1) {
      Destroy();
    } else {
      --lifeFrames;
    }
  }
  // Tested after the countdown, so a ball going from 30 to 29 already vanishes on contact instead
  // of lying down.
  if (lifeFrames >= 1 && lifeFrames <= 29) {
    if (stopped) Destroy();
    return;
  }
  if (!stopped) return;
  std::int32_t touched = 0;
  const std::uint32_t hits = results.GetNumberOfCollidedSprites(true);
  for (std::uint32_t i = 0; i < hits; ++i) {
    if (BallColorOf(results.GetCollidedSprite(i, true)) != 0) ++touched;
  }
  LieDown(touched);
}

// A ball without a known colour stays as it is; one whose clone is null is still destroyed.
void BallClass::LieDown(std::int32_t touchedBalls) {
  const std::int32_t color = BallColorOfName(AnimationNameOf(*this));
  if (color == 0) return;
  Core::SmartPtr<BallClass2> lying = CloneOf(FindObject<BallClass2>(kLyingPrototypes[color]));
  if (lying) {
    lying->SetPosition(GetPosition());
    if (Halvex::Layer* layer = GetLayer()) layer->AddGameObject(lying.Get(), false, nullptr);
    if (touchedBalls != 0) lying->shotHits = touchedBalls;
  }
  Destroy();
}

}  // namespace Brenlow
