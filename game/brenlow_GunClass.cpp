#include "game/brenlow_GunClass.h"

#include "game/brenlow_FindObject.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_PlayerClass.h"

namespace Brenlow {

HVX_REGISTER_CLASS(GunClass, "GunClass")

namespace {

using State = Halvex::State<GunClass>;
using Base = Halvex::StateBase<GunClass>;

Core::SmartPtr<Base> NewState(const char* name, float minTime, State::StateCallback enter) {
  Core::SmartPtr<State> state = new (__FILE__, __LINE__) State(minTime);
  state->SetName(name);
  state->SetOnEnter(enter);
  return Core::SmartPtr<Base>(state.Get());
}

}  // namespace

Core::SmartPtr<GunClass::Machine> CreateGunFlipMachine(GunClass* owner) {
  Core::SmartPtr<Base> left = NewState("LEFT", 0.0f, &GunClass::EnterLeft);
  Core::SmartPtr<Base> right = NewState("RIGHT", 0.0f, &GunClass::EnterRight);
  left->AddTransition(1, &GunClass::IsCursorRightOfCentre, 0.0f);
  right->AddTransition(0, &GunClass::IsCursorLeftOfCentre, 0.0f);
  Core::SmartPtr<GunClass::Machine> machine = new (__FILE__, __LINE__) GunClass::Machine({left, right}, 0, 0.0f, owner);
  machine->SetName("flip");
  return machine;
}

Core::SmartPtr<GunClass::Machine> CreateGunShootMachine(GunClass* owner) {
  Core::SmartPtr<Base> shoot = NewState("SHOOT", 0.2f, &GunClass::EnterShoot);
  Core::SmartPtr<Base> hold = NewState("HOLD", 0.0f, &GunClass::EnterHold);
  shoot->AddTransition(1, &GunClass::AlwaysTrue, 0.0f);
  hold->AddTransition(0, &GunClass::IsShootRequested, 0.0f);
  Core::SmartPtr<GunClass::Machine> machine = new (__FILE__, __LINE__) GunClass::Machine({shoot, hold}, 1, 0.0f, owner);
  machine->SetName("shoot");
  return machine;
}

Math::Vector2D GunAim(float y, bool facingLeft) {
  int cx = 0, cy = 0;
  CursorPosition(cx, cy);
  const std::int32_t gy = static_cast<std::int32_t>(y);
  Math::Vector2D aim(static_cast<float>(cx - ScreenWidth() / 2),
                     static_cast<float>((cy - ScreenHeight() / 2) - gy + 10));
  if (facingLeft) aim = Math::Vector2D(-aim.x, -aim.y);
  aim.Normalize();
  return aim;
}

void GunClass::OnStart() { facingLeft = shootRequest = lastPaused = 0; }

void GunClass::Update(float dt) {
  // A gun made by class name has no picture to turn or animate.
  if (!GetEngineSprite()) return;
  const bool paused = IsGamePaused();
  PlayerClass* player = FindObject<PlayerClass>("player");
  if (!paused && player) {
    if (!player->dead) {
      flipMachine->Update(dt);
      const float centreX = facingLeft ? 15.0f : -15.0f;
      SetPositionX(player->GetPositionX());
      SetPositionY(player->GetPositionY());
      const Math::Vector2D aim = GunAim(GetPositionY(), facingLeft != 0);
      SetDirection(aim.x, aim.y);
      SetCenter(centreX, 10.0f);
      shootMachine->Update(dt);
    } else {
      SetCurrentAnimationIndex(0, false);
    }
  }
  const std::int32_t flag = paused ? 1 : 0;
  if (lastPaused != flag) {
    Play(lastPaused != 0);
    lastPaused = flag;
  }
}

void GunClass::EnterLeft(float dt) {
  (void)dt;
  SetFlipHorizontal(false);
  facingLeft = 1;
}

void GunClass::EnterRight(float dt) {
  (void)dt;
  SetFlipHorizontal(true);
  facingLeft = 0;
}

void GunClass::EnterShoot(float dt) {
  (void)dt;
  SetCurrentAnimationIndex(1, false);
  shootRequest = 0;
}

void GunClass::EnterHold(float dt) {
  (void)dt;
  SetCurrentAnimationIndex(0, false);
}

bool GunClass::IsCursorLeftOfCentre(float dt) {
  (void)dt;
  int x = 0, y = 0;
  CursorPosition(x, y);
  return x < ScreenWidth() / 2;
}

bool GunClass::IsCursorRightOfCentre(float dt) {
  (void)dt;
  int x = 0, y = 0;
  CursorPosition(x, y);
  return x > ScreenWidth() / 2;
}

bool GunClass::IsShootRequested(float dt) {
  (void)dt;
  return shootRequest != 0;
}

bool GunClass::AlwaysTrue(float dt) {
  (void)dt;
  return true;
}

}  // namespace Brenlow
