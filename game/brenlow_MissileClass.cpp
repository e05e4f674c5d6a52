/*
 * Gives a fired missile its trail, its course and its explosion. OnStart mounts a cloned smoke
 * trail on an active missile and sets its first velocity; Load finds the trail again among the
 * mounts. Update then tests for contact in each unpaused frame, adds a blast to the missile's
 * layer on a hit, and bends the velocity through Steer. The player and the prototypes are looked
 * up by name at each use, so a stage without one skips just that step.
 */
#include "game/brenlow_MissileClass.h"

#include "game/brenlow_FindObject.h"
#include "game/brenlow_MissileExClass.h"
#include "game/brenlow_ObjectRules.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_SmokeClass.h"
#include "halvex/Halvex_Layer.h"

namespace Brenlow {

HVX_REGISTER_CLASS(MissileClass, "MissileClass")

namespace {

constexpr float kStartSpeed = 20.0f;
constexpr float kLineOfFlight = 0.95f;
constexpr float kNudge = 0.5f;
// Keeps the speed at 20 (to within 0.0001) after a nudge of 0.5 at right
// angles to it.
constexpr float kSpeedKeep = 0.99968803f;

// The names a missile explodes on.
constexpr const char* kTargets[] = {"player", "ice",   "fall",  "fall1",  "fall2",
                                    "door1",  "door2", "door3", "door4a", "door4b"};

}  // namespace

// The trail is the smoke mounted on the missile, which the engine part
// brings back with the missile's mounts.
void MissileClass::Load(Core::File& file) {
  GameSprite::Load(file);
  if (file.Failed()) return;
  smoke = nullptr;
  // Stops at the first mounted SmokeClass; with none mounted smoke stays null, which Update checks
  // before stopping it.
  for (std::uint32_t i = 0; i < GetMountsCount() && !smoke; ++i) smoke = dynamic_cast<SmokeClass*>(GetMount(i));
}

void MissileClass::OnStart() {
  if (active == 0) return;
  Halvex::Layer* layer = GetLayer();
  SmokeClass* prototype = FindObject<SmokeClass>("smoke");
  if (prototype && layer) {
    Core::SmartPtr<Core::Object> made(prototype->Clone());
    if (auto* trail = dynamic_cast<SmokeClass*>(made.Get())) {
      trail->SetName("newsmoke");
      trail->SetOldPosition(GetPosition());
      trail->SetPosition(GetPosition());
      layer->AddGameObject(trail, false, nullptr);
      Mount(trail);
      smoke = trail;
    }
  }
  if (PlayerClass* player = FindObject<PlayerClass>("player")) {
    Math::Vector2D v = player->GetPosition() - GetPosition();
    v.Normalize();
    v = v * kStartSpeed;
    SetVelocity(v);
    // The direction is kept opposite to the velocity, here and in Update, and the placing of the
    // blast relies on that.
    SetDirection(-v.x, -v.y);
  }
}

Math::Vector2D MissileClass::Steer(const Math::Vector2D& v, const Math::Vector2D& d) {
  Math::Vector2D p = v.Perpendicular();
  p.Normalize();
  // p has length 1 here, so the dot product is the target's signed distance from the line of
  // flight; it must be taken before p is scaled.
  const float side = p.Dot(d);
  p = p * kNudge;
  // For v = (20, 0) the nudged vector is about 20.00625 long, and the factor brings it back to 20.
  if (side > kLineOfFlight) return (v + p) * kSpeedKeep;
  if (side < -kLineOfFlight) return (v - p) * kSpeedKeep;
  return v;
}

void MissileClass::Update(float) {
  if (IsGamePaused() || active == 0) return;
  bool hit = false;
  for (const char* name : kTargets) hit |= Touches(*this, name);
  for (std::uint32_t id = 0; id < 20; ++id) hit |= TouchesStaticSegment(*this, id);

  if (hit) {
    Halvex::Layer* layer = GetLayer();
    MissileExClass* prototype = FindObject<MissileExClass>("missileex");
    if (prototype && layer) {
      Core::SmartPtr<Core::Object> made(prototype->Clone());
      if (auto* blast = dynamic_cast<MissileExClass*>(made.Get())) {
        Math::Vector2D facing = GetDirection();
        facing.Normalize();
        // Facing points backwards, so subtracting it moves the blast forwards: for a missile
        // flying along +x it appears 10 units further along x.
        blast->SetPosition(GetPosition() - facing * 10.0f);
        layer->AddGameObject(blast, false, nullptr);
      }
    }
    PlayNamedSound("missileSound");
    Destroy();
    if (smoke) smoke->Stop();
  }

  // Steering runs in the frame of the hit too.
  if (PlayerClass* player = FindObject<PlayerClass>("player")) {
    Math::Vector2D v;
    GetVelocity(v);
    v = Steer(v, player->GetPosition() - GetPosition());
    SetVelocity(v);
    SetDirection(-v.x, -v.y);
  }
}

}  // namespace Brenlow
