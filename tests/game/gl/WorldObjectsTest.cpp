// The world objects and enemies in fixture stages, frame by frame at 1/60 s:
// doors and their half-second machine, falling blocks, spikes, fire, skeletons, turrets with
// their missiles, explosions and smoke, and the boss. The pressure plates
// and the electric wires are in PlateAndWireClassesTest.cpp.
//
// Touching objects are plain sprites under the names the rules look for, so
// that no other class's own rules run beside the ones under test; the
// player is a PlayerClass without a body where its dead flag matters.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "collision2d/Collision_DynamicObject.h"
#include "core/Core_File.h"
#include "game/brenlow_BossClass.h"
#include "game/brenlow_DoorClass.h"
#include "game/brenlow_FallClass.h"
#include "game/brenlow_FireClass.h"
#include "game/brenlow_MissileClass.h"
#include "game/brenlow_MissileExClass.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_SkeletonClass.h"
#include "game/brenlow_SmokeClass.h"
#include "game/brenlow_SpikeClass.h"
#include "game/brenlow_TurretBaseClass.h"
#include "game/brenlow_TurretTopClass.h"
#include "halvex/Halvex_Game.h"
#include "tests/game/FixtureLevelSupport.h"
#include "tests/game/WorldObjectsSupport.h"

namespace WorldObjectsTest {
namespace {

using GameTest::Box;
using GameTest::FixtureLevel;
using GameTest::SpriteSetup;
using namespace GameTest::World;

class WorldObjectsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }
};

// ---- Doors ------------------------------------------------------------------------------

TEST_F(WorldObjectsTest, ADoorOpensOnAOneFrameFlagAndHoldsEachStateHalfASecond) {
  Brenlow::DoorClass* door = nullptr;
  FixtureLevel level([&](FixtureLevel& f) { door = f.AddSprite<Brenlow::DoorClass>("door1", {0, 0}, Box(10, 40), DoorSetup(1)); });
  // The first update entered "CLOSED" and showed the closing animation.
  EXPECT_EQ(door->anim->GetCurrent(), 0);
  EXPECT_EQ(door->GetCurrentAnimationIndex(), 0u);
  // Asked early in the half second: acted on once it has passed, 30
  // updates of 1/60 s after the entry, give or take the f32 sum.
  door->open = 1;
  const int opened = FramesUntil(level, [&] { return door->anim->GetCurrent() == 1; }, 60);
  EXPECT_GE(opened + 1, 29);
  EXPECT_LE(opened + 1, 31);
  EXPECT_EQ(door->GetCurrentAnimationIndex(), 1u);
  door->open = 0;
  level.Frames(40);
  ASSERT_EQ(door->anim->GetCurrent(), 0);
  level.Frames(40);
  // Asked for one single frame: it opens in that frame.
  door->open = 1;
  level.Frame();
  door->open = 0;
  EXPECT_EQ(door->anim->GetCurrent(), 1);
  // Open, with the flag already clear: still open for the half second.
  const int shut = FramesUntil(level, [&] { return door->anim->GetCurrent() == 0; }, 60);
  EXPECT_GE(shut, 29);
  EXPECT_LE(shut, 31);
  EXPECT_EQ(door->GetCurrentAnimationIndex(), 0u);
}

TEST_F(WorldObjectsTest, APausedDoorStandsStill) {
  Brenlow::DoorClass* door = nullptr;
  Brenlow::DoorClass* bare = nullptr;
  FixtureLevel level([&](FixtureLevel& f) {
    door = f.AddSprite<Brenlow::DoorClass>("door2", {0, 0}, Box(10, 40), DoorSetup());
    // Made by class name: no collision object for its start to change.
    bare = static_cast<Brenlow::DoorClass*>(Core::CreateObject("DoorClass"));
    bare->SetName("door3");
    f.Layer(GameTest::kPlayLayer)->AddGameObject(bare);
  });
  EXPECT_EQ(door->GetCollisionObject()->GetCanCollid(32), 1);
  EXPECT_EQ(bare->GetCollisionObject(), nullptr);
  level.Frames(40);
  const float time = door->anim->GetTime();
  level.Game().paused = 1;
  door->open = 1;
  level.Frames(60);
  EXPECT_EQ(door->anim->GetCurrent(), 0);
  EXPECT_FLOAT_EQ(door->anim->GetTime(), time);
  level.Game().paused = 0;
  level.Frame();
  EXPECT_EQ(door->anim->GetCurrent(), 1);
}

// ---- Falling blocks ---------------------------------------------------------------------

TEST_F(WorldObjectsTest, ABlockFallsFasterEachFrameToMinus100) {
  Brenlow::FallClass* block = nullptr;
  FixtureLevel level([&](FixtureLevel& f) {
    block = f.AddSprite<Brenlow::FallClass>("fall", {0, 3000}, Box(10, 10), SpriteSetup{});
  });
  EXPECT_EQ(block->fallSpeed, -1);
  block->SetVelocity(Vector2D(7, 0));
  level.Frames(98);
  EXPECT_EQ(block->fallSpeed, -99);
  level.Frames(5);
  EXPECT_EQ(block->fallSpeed, -100);
  EXPECT_EQ(block->landed, 0);
  EXPECT_EQ(VelocityOf(*block), Vector2D(0, -100));
  level.Game().paused = 1;
  block->SetVelocity(Vector2D(3, 3));
  level.Frame();
  EXPECT_EQ(block->fallSpeed, -100);
  EXPECT_EQ(VelocityOf(*block).x, 3.0f);
}

TEST_F(WorldObjectsTest, ABlockLandsOnlyOnTheListedSupports) {
  struct Support {
    const char* what;
    bool isStatic;
    std::uint32_t userId;  // on the support's top
    const char* name;      // a support object's name
    bool lands;
  };
  const Support supports[] = {
      {"ground 1", true, 1, "", true},          {"ground 10", true, 10, "", true},
      {"ground 11", true, 11, "", false},       {"ice top", false, 1, "ice", true},
      {"block top 10", false, 10, "fall1", true}, {"block top 11", false, 11, "fall", true},
      {"plain top", false, 0, "crate", false},  {"door2", false, 0, "door2", true},
      {"door3", false, 0, "door3", true},       {"door4", false, 0, "door4", true},
      {"smalldoora2", false, 0, "smalldoora2", true}, {"door1", false, 0, "door1", false},
      {"door3a", false, 0, "door3a", false},
  };
  for (const Support& s : supports) {
    SCOPED_TRACE(s.what);
    Brenlow::FallClass* block = nullptr;
    FixtureLevel level([&](FixtureLevel& f) {
      // The support's top at y 10, the block's bottom half a unit above.
      if (s.isStatic) {
        f.AddStaticSegment({-100, 10}, {100, 10}, s.userId);
      } else {
        f.AddSprite<Halvex::Sprite>(s.name, {0, -10}, Box(40, 20, s.userId), Still());
      }
      block = f.AddSprite<Brenlow::FallClass>("fall2", {0, 20.5f}, Box(10, 10), SpriteSetup{});
    });
    const int landed = FramesUntil(level, [&] { return block->landed == 1; }, 40);
    if (!s.lands) {
      EXPECT_EQ(landed, -1);
      continue;
    }
    ASSERT_GT(landed, 0);
    EXPECT_EQ(block->fallSpeed, 0);
    EXPECT_EQ(VelocityOf(*block), Vector2D(0, 0));
  }
}

// ---- Spikes -----------------------------------------------------------------------------

TEST_F(WorldObjectsTest, SpikesFlipOnEntryAndEvery180Updates) {
  for (std::uint32_t start : {0u, 1u}) {
    SCOPED_TRACE(start);
    Brenlow::SpikeClass* spike = nullptr;
    FixtureLevel level([&](FixtureLevel& f) {
      spike = f.AddSprite<Brenlow::SpikeClass>("spike", {0, 0}, Box(10, 10), Animated({"SPIKES_UP", "SPIKES_DOWN"}, start));
    });
    EXPECT_EQ(spike->GetCurrentAnimationIndex(), 1 - start);
    EXPECT_EQ(spike->moveSM->GetCurrent(), 1);
    const int first = FramesUntil(level, [&] { return spike->GetCurrentAnimationIndex() == start; }, 400);
    EXPECT_GE(first, 180);
    EXPECT_LE(first, 181);
    EXPECT_EQ(spike->moveSM->GetCurrent(), 0);
    // Paused: the time and the picture hold; afterwards the count resumes.
    level.Frames(100);
    const float time = spike->moveSM->GetTime();
    level.Game().paused = 1;
    level.Frames(300);
    EXPECT_FLOAT_EQ(spike->moveSM->GetTime(), time);
    EXPECT_EQ(spike->GetCurrentAnimationIndex(), start);
    EXPECT_TRUE(spike->IsPaused());
    level.Game().paused = 0;
    const int second = FramesUntil(level, [&] { return spike->GetCurrentAnimationIndex() != start; }, 400);
    EXPECT_GE(second, 80);
    EXPECT_LE(second, 81);
    EXPECT_TRUE(spike->IsPlaying());
  }
}

// ---- Fire -------------------------------------------------------------------------------

TEST_F(WorldObjectsTest, FireKillsWhileBurningAndRainPutsItOut) {
  struct Case {
    const char* what;
    bool rain;
    bool player;
  };
  for (const Case& c : {Case{"player alone", false, true}, Case{"rain and player in one frame", true, true},
                        Case{"rain alone", true, false}}) {
    SCOPED_TRACE(c.what);
    Brenlow::FireClass* fire = nullptr;
    Brenlow::PlayerClass* player = nullptr;
    Halvex::Sprite* rain = nullptr;
    FixtureLevel level([&](FixtureLevel& f) {
      fire = f.AddSprite<Brenlow::FireClass>("fire", {0, 0}, Box(20, 20), Still());
      player = Resting(f.AddSprite<StillPlayer>("player", kAway, Box(10, 10), Still()));
      rain = Toucher(f, "rain", kAway + Vector2D(100, 0));
    });
    // Across the fire's top and right edges.
    if (c.player) Teleport(player, {0, 25});
    if (c.rain) Teleport(rain, {25, 0});
    level.Frames(2);
    EXPECT_EQ(player->dead, c.player ? 1 : 0);
    EXPECT_FLOAT_EQ(fire->GetOpacity(), c.rain ? 0.99f : 1.0f);
    if (!c.rain) continue;
    player->dead = 0;
    Teleport(player, {0, 25});
    Core::SmartPtr<Brenlow::FireClass> keep(fire);
    const int gone = FramesUntil(level, [&] { return fire->IsDestroyRequested(); }, 200);
    EXPECT_EQ(gone, 119);
    EXPECT_EQ(player->dead, 0);  // a fading fire never kills
    EXPECT_LT(fire->GetOpacity(), 0.4f);
    EXPECT_EQ(fire->GetCollisionObject() ? fire->GetCollisionObject()->GetCanCollid(0) : 0, 0);
  }
}

// A rain cloud is an outline, and the collision pass reports outlines that
// cross: a fire is wide and tall enough to hold a whole cloud, and a cloud
// that forms inside it puts it out as one whose edge runs across it does.
TEST_F(WorldObjectsTest, RainWhollyInsideAFirePutsItOutAsRainAcrossItDoes) {
  struct Case {
    const char* what;
    Vector2D cloudAt;  // the fire's outline spans x -140..140, y -56..56
    bool otherGroup;   // the cloud in a group the fire is not tested with
    bool out;
  };
  const Case cases[] = {
      {"the cloud across the fire's top edge", {0, 60}, false, true},
      {"the cloud wholly inside the fire", {0, 0}, false, true},
      {"the cloud wholly inside the fire, off its middle", {-70, 5}, false, true},
      {"the cloud above the fire", {0, 120}, false, false},
      {"the cloud beside the fire", {250, 0}, false, false},
      {"the cloud wholly inside the fire, in a group apart", {0, 0}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Brenlow::FireClass* fire = nullptr;
    Halvex::Sprite* cloud = nullptr;
    FixtureLevel level([&](FixtureLevel& f) {
      fire = f.AddSprite<Brenlow::FireClass>("fire", {0, 0}, Box(140, 56), Still());
      SpriteSetup setup = Still();
      setup.zGroup = c.otherGroup ? 9 : 0;
      cloud = Resting(f.AddSprite<Halvex::Sprite>("rain", kAway, Box(67, 48), setup));
    });
    if (c.otherGroup) {
      fire->GetCollisionObject()->SetCanCollid(9, 0);
      cloud->GetCollisionObject()->SetCanCollid(0, 0);
    }
    level.Frame();
    ASSERT_FLOAT_EQ(fire->GetOpacity(), 1.0f);
    TouchAt(level, cloud, c.cloudAt);
    level.Frames(2);
    EXPECT_EQ(fire->GetOpacity() < 1.0f, c.out) << fire->GetOpacity();
  }
}

// ---- Skeletons --------------------------------------------------------------------------

TEST_F(WorldObjectsTest, ASkeletonPacesEveryTwoSeconds) {
  Brenlow::SkeletonClass* skeleton = nullptr;
  FixtureLevel level([&](FixtureLevel& f) {
    skeleton = f.AddSprite<Brenlow::SkeletonClass>("skeleton", {0, 0}, Box(10, 20),
                                                   Animated({"SKELETON", "SKELETONDEATH"}, 0, true));
  });
  EXPECT_EQ(VelocityOf(*skeleton), Vector2D(10, 0));
  EXPECT_FALSE(skeleton->GetFlipHorizontal());
  EXPECT_EQ(skeleton->GetCollisionObject()->GetZCollision(), 6);
  EXPECT_EQ(skeleton->GetCollisionObject()->GetCanCollid(7), 1);
  const int turn = FramesUntil(level, [&] { return skeleton->enemy->GetCurrent() == 0; }, 200);
  EXPECT_GE(turn, 119);
  EXPECT_LE(turn, 121);
  EXPECT_EQ(VelocityOf(*skeleton), Vector2D(-10, 0));
  EXPECT_TRUE(skeleton->GetFlipHorizontal());
  // Paused: the machine stands and the animation stops.
  const float time = skeleton->enemy->GetTime();
  level.Game().paused = 1;
  level.Frames(200);
  EXPECT_FLOAT_EQ(skeleton->enemy->GetTime(), time);
  EXPECT_FALSE(skeleton->IsPlaying());
  level.Game().paused = 0;
  level.Frame();
  EXPECT_TRUE(skeleton->IsPlaying());
}

TEST_F(WorldObjectsTest, ASkeletonDiesOnExplosionLightningOrACrushingEdge) {
  struct Killer {
    const char* name;
    std::uint32_t bottom;  // the killer's bottom edge id
  };
  for (const Killer& k : {Killer{"explosion", 0}, Killer{"lightning", 0}, Killer{"fall", 56}}) {
    SCOPED_TRACE(k.name);
    Brenlow::SkeletonClass* skeleton = nullptr;
    Halvex::Sprite* killer = nullptr;
    FixtureLevel level([&](FixtureLevel& f) {
      skeleton = f.AddSprite<Brenlow::SkeletonClass>("skeleton", {0, 0}, Box(10, 20),
                                                     Animated({"SKELETON", "SKELETONDEATH"}, 0, false));
      killer = Resting(f.AddSprite<Halvex::Sprite>(k.name, kAway, Box(30, 10, 0, 0, 0, k.bottom), Still()));
    });
    Core::SmartPtr<Brenlow::SkeletonClass> keep(skeleton);
    TouchAt(level, killer, {0, 25});  // its bottom edge across the skeleton's top half
    level.Frame();
    EXPECT_EQ(skeleton->deathCountdown, 39);
    EXPECT_EQ(skeleton->GetCurrentAnimationIndex(), 1u);
    level.Frames(38);
    EXPECT_EQ(skeleton->deathCountdown, 1);  // further hits change nothing
    EXPECT_FALSE(skeleton->IsDestroyRequested());
    level.Frame();
    EXPECT_TRUE(skeleton->IsDestroyRequested());
  }
  // A plain edge under another name does not kill.
  Brenlow::SkeletonClass* skeleton = nullptr;
  FixtureLevel level([&](FixtureLevel& f) {
    skeleton = f.AddSprite<Brenlow::SkeletonClass>("skeleton", {0, 0}, Box(10, 20),
                                                   Animated({"SKELETON", "SKELETONDEATH"}, 0, false));
    Resting(f.AddSprite<Halvex::Sprite>("crate", {0, 25}, Box(30, 10, 0, 0, 0, 55), Still()));
  });
  level.Frames(2);
  EXPECT_EQ(skeleton->deathCountdown, 0);
}

// ---- Turrets, missiles, explosions and smoke -------------------------------------------

struct TurretWorld {
  Brenlow::TurretBaseClass* base = nullptr;
  Brenlow::TurretTopClass* top = nullptr;
  Brenlow::TurretTopClass* offTop = nullptr;
  Brenlow::PlayerClass* player = nullptr;
  Brenlow::MissileClass* missile = nullptr;
  Brenlow::MissileExClass* blast = nullptr;
  Brenlow::SmokeClass* smoke = nullptr;
};

Brenlow::SmokeClass* AddSmoke(FixtureLevel& f, const char* name, Vector2D at) {
  auto* smoke = new Brenlow::SmokeClass(Halvex::Game::GetDirectory() + "\\Resources\\ParticleSystems\\smoke.png", 100,
                                        256.0f, Vector2D(0, 0));
  smoke->SetName(name);
  smoke->SetPosition(at);
  smoke->SetRecycleParticles(true);
  smoke->SetEmissionRate(20, 20);
  f.Layer(GameTest::kPlayLayer)->AddGameObject(smoke);
  return smoke;
}

// A turret at the origin, a second top just off it, the player at playerAt
// and, when asked, the three prototypes far away.
FixtureLevel::Content Turret(TurretWorld& w, Vector2D playerAt, bool prototypes = true) {
  return [&w, playerAt, prototypes](FixtureLevel& f) {
    w.base = f.AddSprite<Brenlow::TurretBaseClass>("turretbase", {0, 0}, Box(15, 10), Still());
    w.top = f.AddSprite<Brenlow::TurretTopClass>("turrettop", {0, 0}, Box(8, 8), Still());
    w.offTop = f.AddSprite<Brenlow::TurretTopClass>("turrettop", {0.5f, 0}, Box(8, 8), Still());
    w.player = f.AddSprite<StillPlayer>("player", playerAt, Box(10, 10), Still());
    if (!prototypes) return;
    w.missile = f.AddSprite<Brenlow::MissileClass>("missile", kAway, Box(4, 4), SpriteSetup{});
    w.blast = f.AddSprite<Brenlow::MissileExClass>("missileex", kAway + Vector2D(0, -100), Box(4, 4), Still());
    w.smoke = AddSmoke(f, "smoke", kAway + Vector2D(0, -200));
  };
}

TEST_F(WorldObjectsTest, ATurretTopFacesAwayFromThePlayerAndFiresEvery120Frames) {
  TurretWorld w;
  FixtureLevel level(Turret(w, {200, 0}));
  // Turned away from the player; the first shot left in the first update.
  EXPECT_NEAR(std::fabs(w.top->GetRotationAngle()), 180.0f, 1e-3f);
  EXPECT_EQ(w.top->fireCooldown, 119);
  level.Frame();
  EXPECT_EQ(level.Count("missile"), 3u);  // the prototype and one from each top
  EXPECT_EQ(w.missile->active, 0);
  const int next = FramesUntil(level, [&] { return w.top->fireCooldown == 119; }, 200);
  EXPECT_EQ(next, 119);  // 120 updates after the first shot's

  // Out of range: tracked, not fired at; the count goes on down to 0.
  w.player->SetPosition(0, 450);
  level.Frames(130);
  EXPECT_EQ(w.top->fireCooldown, 0);
  EXPECT_NEAR(w.top->GetRotationAngle(), -90.0f, 1e-3f);
  const std::size_t flying = level.Count("missile");
  // A dead player is neither tracked nor fired at.
  w.player->dead = 1;
  w.player->SetPosition(0, -100);
  level.Frames(3);
  EXPECT_NEAR(w.top->GetRotationAngle(), -90.0f, 1e-3f);
  EXPECT_LE(level.Count("missile"), flying);
}

TEST_F(WorldObjectsTest, WithoutAPrototypeATurretAimsButNeverFires) {
  TurretWorld w;
  FixtureLevel level(Turret(w, {0, 100}, false));
  level.Frames(130);
  EXPECT_NEAR(w.top->GetRotationAngle(), -90.0f, 1e-3f);
  EXPECT_EQ(level.Count("missile"), 0u);
}

TEST_F(WorldObjectsTest, AKilledBaseTakesTheTopsOnItsVerySpotAndFadesIn60Frames) {
  TurretWorld w;
  FixtureLevel level(Turret(w, {-5000, 0}, false));
  Halvex::Sprite* explosion = Toucher(level, "explosion");
  Core::SmartPtr<Brenlow::TurretBaseClass> keepBase(w.base);
  Core::SmartPtr<Brenlow::TurretTopClass> keepTop(w.top), keepOff(w.offTop);
  level.Frame();                                   // the toucher joins
  TouchAt(level, explosion, {-20, -10});  // on the base's corner, off both tops
  Teleport(explosion, kAway);
  level.Frame();
  EXPECT_EQ(w.base->dyingFrames, 2);
  EXPECT_GT(w.top->dyingFrames, 0);
  EXPECT_EQ(w.offTop->dyingFrames, 0);
  const int gone = FramesUntil(level, [&] { return w.base->IsDestroyRequested(); }, 100);
  EXPECT_EQ(gone, 59);
  EXPECT_LT(w.base->GetOpacity(), 0.0f);
  EXPECT_GT(w.base->GetOpacity(), -0.001f);
  EXPECT_TRUE(w.top->IsDestroyRequested() || w.top->dyingFrames > 59);
  EXPECT_FALSE(w.offTop->IsDestroyRequested());
}

TEST_F(WorldObjectsTest, MissilesSteerByTheSidewaysNudge) {
  struct Case {
    const char* what;
    Vector2D velocity, offset;
    Vector2D expected;
  };
  const float k = 0.99968803f;
  const Case cases[] = {
      {"on the line ahead", {20, 0}, {100, 0}, {20, 0}},
      {"within 0.95 on the left", {20, 0}, {100, 0.94f}, {20, 0}},
      {"within 0.95 behind", {20, 0}, {-100, -0.94f}, {20, 0}},
      {"left of the line", {20, 0}, {100, 2}, {20 * k, 0.5f * k}},
      {"right of the line", {20, 0}, {100, -2}, {20 * k, -0.5f * k}},
      {"left, flying up", {0, 20}, {-3, 50}, {-0.5f * k, 20 * k}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vector2D v = Brenlow::MissileClass::Steer(c.velocity, c.offset);
    EXPECT_NEAR(v.x, c.expected.x, 1e-5f);
    EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
    EXPECT_NEAR(v.Length(), 20.0f, 1e-4f);
  }
}

TEST_F(WorldObjectsTest, AMissileFliesAtThePlayerExplodesAndLeavesItsSmoke) {
  TurretWorld w;
  FixtureLevel level(Turret(w, {150, 0}));
  level.Frame();
  std::vector<Halvex::GameObject*> missiles;
  Halvex::GameObject::GetGameObjectsByName("missile", missiles);
  ASSERT_EQ(missiles.size(), 3u);
  auto* fired = dynamic_cast<Brenlow::MissileClass*>(missiles[1]);
  ASSERT_NE(fired, nullptr);
  ASSERT_NE(fired->smoke, nullptr);
  Core::SmartPtr<Brenlow::SmokeClass> smoke(fired->smoke);
  EXPECT_EQ(smoke->GetName(), Core::String("newsmoke"));
  EXPECT_EQ(smoke->GetMountSupport(), fired);
  // Toward the player at the starting speed.
  const Vector2D v = VelocityOf(*fired);
  EXPECT_NEAR(v.Length(), 20.0f, 0.5f);
  EXPECT_GT(v.x, 15.0f);

  Core::SmartPtr<Brenlow::MissileClass> keep(fired);
  const int hit = FramesUntil(level, [&] { return fired->IsDestroyRequested(); }, 60 * 10);
  ASSERT_GT(hit, 0);
  EXPECT_GE(smoke->GetCountdown(), 1);  // 2 when it updated after the missile
  EXPECT_LE(smoke->GetCountdown(), 2);
  EXPECT_EQ(smoke->GetEmissionRateMaximum(), 0.0f);
  level.Frame();
  std::vector<Halvex::GameObject*> blasts;
  Halvex::GameObject::GetGameObjectsByName("missileex", blasts);
  ASSERT_GE(blasts.size(), 2u);
  auto* blast = dynamic_cast<Brenlow::MissileExClass*>(blasts[1]);
  ASSERT_NE(blast, nullptr);
  EXPECT_EQ(w.blast->age, 0);  // the prototype stays inert
  // Made at age 1 and scale 0.8 in the frame of the hit, it has grown by
  // 0.005 at each update since: one or two by now, as it updated after the
  // missile in that frame or not.
  const int age = blast->age;
  EXPECT_GE(age, 2);
  EXPECT_LE(age, 3);
  EXPECT_NEAR(blast->GetScaleX(), 0.8f + 0.005f * static_cast<float>(age - 1), 1e-5f);
  // Ten units ahead of the missile along its flight.
  EXPECT_GT(blast->GetPositionX(), fired->GetPositionX() + 9.0f);
  Core::SmartPtr<Brenlow::MissileExClass> keepBlast(blast);
  const int blastGone = FramesUntil(level, [&] { return blast->IsDestroyRequested(); }, 200);
  EXPECT_EQ(blastGone, 101 - age);  // its 100th update
  EXPECT_NEAR(blast->GetScaleX(), 1.3f, 1e-4f);
  EXPECT_NEAR(blast->GetScaleY(), 1.3f, 1e-4f);
  EXPECT_NEAR(blast->GetOpacity(), 0.5f, 1e-4f);
}

TEST_F(WorldObjectsTest, AMissileExplodesOnTheListedNamesAndGeometryTagsOnly) {
  struct Obstacle {
    const char* name;  // null: a static segment
    std::uint32_t userId;
    bool explodes;
  };
  const Obstacle obstacles[] = {
      {"ice", 0, true},      {"fall", 0, true},     {"fall2", 0, true},   {"door1", 0, true},
      {"door4b", 0, true},   {"door3a", 0, false},  {"door4", 0, false},  {"smalldoora1", 0, false},
      {nullptr, 0, true},    {nullptr, 19, true},   {nullptr, 20, false},
  };
  for (const Obstacle& o : obstacles) {
    SCOPED_TRACE(o.name ? o.name : ("segment " + std::to_string(o.userId)).c_str());
    Brenlow::MissileClass* missile = nullptr;
    FixtureLevel level([&](FixtureLevel& f) {
      if (o.name) {
        f.AddSprite<Halvex::Sprite>(o.name, {0, 0}, Box(20, 20), Still());
      } else {
        f.AddStaticSegment({0, -50}, {0, 50}, o.userId);
      }
      missile = f.AddSprite<Brenlow::MissileClass>("missile", {-60, 0}, Box(4, 4), SpriteSetup{});
    });
    missile->active = 1;  // a fired missile without a player: no steering
    Core::SmartPtr<Brenlow::MissileClass> keep(missile);
    bool exploded = false;
    for (int i = 0; i < 200 && !exploded; ++i) {
      if (!missile->IsDestroyRequested()) missile->SetVelocity(Vector2D(40, 0));
      level.Frame();
      exploded = missile->IsDestroyRequested();
    }
    EXPECT_EQ(exploded, o.explodes);
  }
}

TEST_F(WorldObjectsTest, StoppedSmokeGoes120UpdatesLaterAndPausingDelaysIt) {
  Brenlow::SmokeClass* smoke = nullptr;
  Brenlow::SmokeClass* kept = nullptr;
  FixtureLevel level([&](FixtureLevel& f) {
    smoke = AddSmoke(f, "newsmoke", {0, 0});
    kept = AddSmoke(f, "smoke", {100, 0});
  });
  Core::SmartPtr<Brenlow::SmokeClass> keep(smoke);
  smoke->Stop();
  level.Frames(50);
  EXPECT_EQ(smoke->GetCountdown(), 51);
  const float age = smoke->GetAge();
  level.Game().paused = 1;
  level.Frames(30);
  EXPECT_EQ(smoke->GetCountdown(), 51);
  EXPECT_FLOAT_EQ(smoke->GetAge(), age);
  level.Game().paused = 0;
  smoke->Stop();  // a second stop starts the 120 updates over
  const int gone = FramesUntil(level, [&] { return smoke->IsDestroyRequested(); }, 300);
  EXPECT_EQ(gone, 120);
  EXPECT_FALSE(kept->IsDestroyRequested());  // the running one never goes
  EXPECT_EQ(kept->GetCountdown(), 0);
}

// ---- The boss ---------------------------------------------------------------------------

TEST_F(WorldObjectsTest, TheBossKeepsItsSpeedAndGrowlsEvery302UnpausedFrames) {
  for (bool muted : {false, true}) {
    SCOPED_TRACE(muted);
    Brenlow::BossClass* boss = nullptr;
    FixtureLevel level([&](FixtureLevel& f) {
      boss = f.AddSprite<Brenlow::BossClass>("boss", {0, 0}, Box(40, 40), Animated({"BOSS"}, 0, true));
      f.AddSound("zombieSound");
    });
    level.Game().soundOff = muted ? 1 : 0;
    EXPECT_EQ(boss->growlTimer, 1);
    EXPECT_EQ(VelocityOf(*boss), Vector2D(4.5f, 0));
    level.Frames(300);
    EXPECT_EQ(boss->growlTimer, 301);
    boss->SetVelocity(Vector2D(-3, 2));  // a push back is undone in the next update
    level.Frame();  // the 302nd update growls
    EXPECT_EQ(boss->growlTimer, 0);
    EXPECT_NEAR(VelocityOf(*boss).x, 4.5f, 1e-4f);
    EXPECT_NEAR(VelocityOf(*boss).y, 0.0f, 1e-4f);
    level.Game().paused = 1;
    level.Frames(50);
    EXPECT_EQ(boss->growlTimer, 0);
    EXPECT_FALSE(boss->IsPlaying());
    level.Game().paused = 0;
    level.Frames(302);
    EXPECT_EQ(boss->growlTimer, 0);
    EXPECT_TRUE(boss->IsPlaying());
  }
}

}  // namespace
}  // namespace WorldObjectsTest
