/*
 * Polls the frame's collision results by sprite name, first for a pick-up and then for shot hits.
 * Both outcomes work alike: a template object is looked up by name, cloned, placed at the ball's
 * position and added to the ball's own layer. A missing template or layer skips just the effect,
 * not the pick-up or the count.
 */
#include "game/brenlow_BallClass2.h"

#include "game/brenlow_DesClass.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_PickClass.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_PlayerClass.h"
#include "halvex/Halvex_Layer.h"

namespace Brenlow {

HVX_REGISTER_CLASS(BallClass2, "BallClass2")

void BallClass2::Update(float dt) {
  (void)dt;
  Collect();
  CountShotHits();
}

void BallClass2::Collect() {
  const Halvex::CollisionResultsHandle results = GetCollisionResults();
  for (const char* name : {"player", "pickball", "erase"}) {
    if (!results.IsCollidedWithSprite(name, true)) continue;
    AddStock();
    Core::SmartPtr<PickClass> pick = CloneOf(FindObject<PickClass>("pickball"));
    if (pick) {
      pick->SetPosition(GetPosition());
      pick->SetOldPosition(GetPosition());
      if (Halvex::Layer* layer = GetLayer()) layer->AddGameObject(pick.Get(), false, nullptr);
    }
    Destroy();
  }
}

void BallClass2::AddStock() {
  // Colour 0 (an animation of another name) has no stock and is ignored.
  if (PlayerClass* player = FindObject<PlayerClass>("player")) {
    player->AddStock(BallColorOfName(AnimationNameOf(*this)), 1);
  }
}

// The count rises by at most one a call, since the loop stops at the first colour touching: red
// and blue in one frame make 1. The two frames need not be consecutive.
void BallClass2::CountShotHits() {
  const Halvex::CollisionResultsHandle results = GetCollisionResults();
  for (const char* name : {"redball", "blueball", "greenball", "yellowball"}) {
    if (results.IsCollidedWithSprite(name, true)) {
      ++shotHits;
      break;
    }
  }
  if (shotHits < 2) return;
  Core::SmartPtr<DesClass> point = CloneOf(FindObject<DesClass>("destroyball"));
  if (point) {
    point->ballColor = BallColorOfName(AnimationNameOf(*this));
    point->SetOldPosition(GetPosition());
    point->SetPosition(GetPosition());
    if (Halvex::Layer* layer = GetLayer()) layer->AddGameObject(point.Get(), false, nullptr);
  }
  // Reset even when no point could be cloned.
  shotHits = 0;
}

}  // namespace Brenlow
