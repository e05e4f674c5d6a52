#pragma once
// The camera of every stage: each frame it moves sideways to the player's
// x (no offset, no bounds, no smoothing; also while paused). Its y stays
// where the level builder put it.

#include "game/brenlow_GameSprite.h"
#include "halvex/Halvex_Camera.h"

namespace Brenlow {

class CameraClass : public GameSprite<CameraClass, Halvex::Camera> {
  HVX_DECLARE_CLASS(CameraClass)

public:
  // The class registry's camera: 45 degrees, as the level builders use.
  using GameSprite::GameSprite;
  CameraClass() : GameSprite(45.0f) {}
  CameraClass(const CameraClass& other) = default;

  void OnStart() override {}
  void OnEnd() override {}
  void Update(float dt) override;
};

}  // namespace Brenlow
