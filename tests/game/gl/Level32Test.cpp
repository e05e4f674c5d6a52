// Stage level32, the boss stage, on the real engine: the order its objects
// are registered in, its doors, wires, spikes, turrets and boss at work,
// and the player's finish through the last win screen to the credits. What
// every stage is checked for (its layers' objects, geometry, rules, finish
// and death) is in StageChecksTest.cpp.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_BossClass.h"
#include "game/brenlow_DoorClass.h"
#include "game/brenlow_FallClass.h"
#include "game/brenlow_IceClass.h"
#include "game/brenlow_MissileClass.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_SpikeClass.h"
#include "game/brenlow_TurretTopClass.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"
#include "pal/PAL_InputSource.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "tests/game/StageTestSupport.h"

namespace {
namespace level32_test {

using GameTest::Held;
using GameTest::Name;
using GameTest::Number;

constexpr std::uint32_t kLevel32 = 10;
constexpr std::uint32_t kWin3 = 11;
constexpr std::uint32_t kCredits = 12;

std::string At(Halvex::GameObject* o) { return Number(o->GetPosition().x) + "," + Number(o->GetPosition().y); }

class Level32PlayTest : public GameTest::StagePlayAt<kLevel32> {
protected:
  template <typename T>
  T* Get(const char* name) {
    auto* found = dynamic_cast<T*>(Find(1, name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // The objects of that name on the play layer, in build order.
  std::vector<Halvex::GameObject*> All(const char* name) {
    std::vector<Halvex::GameObject*> all;
    for (Halvex::GameObject* o : Held(Layer(1))) {
      if (Name(o) == name) all.push_back(o);
    }
    return all;
  }
};

// Objects are registered in build order: the pause pane, then the smoke,
// come last.
TEST_F(Level32PlayTest, ThePausePaneAndTheSmokeAreRegisteredLast) {
  std::vector<Halvex::GameObject*> registered;
  Layer(1)->GetGameObjects(registered);
  ASSERT_EQ(registered.size(), 131u);
  EXPECT_EQ(Name(registered[129]), "pausemenu");
  EXPECT_EQ(Name(registered[130]), "smoke");
}

// The switch keeps "door4a" open while nothing presses it: the door built
// on its opening animation closes at its first update and opens again once
// its machine has stayed closed half a second.
TEST_F(Level32PlayTest, DoorFourAClosesAtTheFirstUpdateAndOpensAgainHalfASecondLater) {
  auto* door = Get<Brenlow::DoorClass>("door4a");
  ASSERT_NE(door, nullptr);
  // Two updates have run since the level switch.
  EXPECT_EQ(door->open, 1);
  EXPECT_EQ(door->GetCurrentAnimationIndex(), 0u);
  int frames = 2;
  while (door->GetCurrentAnimationIndex() == 0 && frames < 120) {
    driver->Frame();
    ++frames;
  }
  EXPECT_EQ(door->GetCurrentAnimationIndex(), 1u);
  // Half a second of 1/60 s updates counted from the first update.
  EXPECT_GE(frames, 30);
  EXPECT_LE(frames, 32);
}

// An ice block held on "switch1" opens "door4b" and shuts "door4a"; once
// it is gone, the switch gives both back on the fifth frame.
TEST_F(Level32PlayTest, IceOnTheSwitchSwapsTheTwoDoorsUntilItIsTakenOff) {
  Halvex::GameObject* plate = Find(1, "switch1");
  auto* model = Get<Brenlow::IceClass>("ice");
  auto* door4a = Get<Brenlow::DoorClass>("door4a");
  auto* door4b = Get<Brenlow::DoorClass>("door4b");
  ASSERT_TRUE(plate && model && door4a && door4b);
  ASSERT_EQ(door4a->open, 1);
  ASSERT_EQ(door4b->open, 0);
  // A copy put straight on the plate, as the combination point makes one
  // (moving the model there would sweep it through the stage on the way).
  Core::SmartPtr<Brenlow::IceClass> ice(static_cast<Brenlow::IceClass*>(model->Clone()));
  ice->SetPosition(plate->GetPosition());
  Layer(1)->AddGameObject(ice.Get());
  FramesUntil(10, [door4b] { return door4b->open != 0; }, [&ice, plate] { ice->SetPosition(plate->GetPosition()); });
  ASSERT_EQ(door4b->open, 1) << "the switch never saw the ice";
  EXPECT_EQ(door4a->open, 0);
  for (int k = 0; k < 40; ++k) {
    ice->SetPosition(plate->GetPosition());
    driver->Frame();
    ASSERT_EQ(door4b->open, 1) << k;
  }
  EXPECT_EQ(door4b->GetCurrentAnimationIndex(), 1u);
  EXPECT_EQ(door4a->GetCurrentAnimationIndex(), 0u);
  ice->Destroy();
  const int released = FramesUntil(20, [door4b] { return door4b->open != 1; });
  EXPECT_EQ(door4b->open, 0);
  EXPECT_EQ(door4a->open, 1);
  EXPECT_EQ(released, 5);
}

// Rain on the wire built on its open circuit opens "door3" at once; on the
// wire built whole it does nothing until lightning has opened the circuit,
// and then "door2" opens and lets the block resting on it fall.
TEST_F(Level32PlayTest, RainAndLightningOnTheWiresOpenTheirDoors) {
  std::vector<Halvex::GameObject*> wires = All("sparkwire");
  ASSERT_EQ(wires.size(), 3u);
  auto* wire3 = dynamic_cast<Halvex::Sprite*>(wires[0]);
  auto* wire1 = dynamic_cast<Halvex::Sprite*>(wires[2]);
  ASSERT_STREQ(wire3->GetClassName(), "Sparkwire3_1Class");
  ASSERT_STREQ(wire1->GetClassName(), "Sparkwire1_1Class");
  Halvex::GameObject* rain = Find(1, "rain");
  Halvex::GameObject* lightning = Find(1, "lightning");
  auto* door2 = Get<Brenlow::DoorClass>("door2");
  auto* door3 = Get<Brenlow::DoorClass>("door3");
  ASSERT_TRUE(rain && lightning && door2 && door3);
  std::vector<Halvex::GameObject*> blocks = All("fall2");
  ASSERT_EQ(blocks.size(), 2u);
  auto* block = dynamic_cast<Brenlow::FallClass*>(blocks[0]);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(block->GetPhysicsId(), 0u);

  // Held against an object: the rain's cloud straddles the wire's shape.
  auto hold = [&](Halvex::GameObject* element, Halvex::GameObject* on, Math::Vector2D offset, int frames) {
    for (int k = 0; k < frames; ++k) {
      element->SetPosition(on->GetPosition() + offset);
      driver->Frame();
    }
  };
  const Math::Vector2D below(0.0f, -20.0f), beside(60.0f, 0.0f), park(-1028.0f, -642.0f);

  // The block drops from above the ceiling onto the closed "door2".
  driver->Frames(180);
  const float resting = block->GetPosition().y;
  EXPECT_LT(resting, 568.0f);
  EXPECT_GT(resting, door2->GetPosition().y);

  hold(rain, wire3, below, 3);
  EXPECT_EQ(wire3->GetCurrentAnimationIndex(), 2u);
  EXPECT_EQ(door3->open, 1);

  hold(rain, wire1, beside, 10);
  EXPECT_EQ(wire1->GetCurrentAnimationIndex(), 0u);
  EXPECT_EQ(door2->open, 0);
  rain->SetPosition(park);
  hold(lightning, wire1, Math::Vector2D(0.0f, 0.0f), 3);
  EXPECT_EQ(wire1->GetCurrentAnimationIndex(), 1u);
  EXPECT_EQ(door2->open, 0);
  lightning->SetPosition(Math::Vector2D(-425.0f, -719.0f));
  hold(rain, wire1, beside, 3);
  EXPECT_EQ(wire1->GetCurrentAnimationIndex(), 2u);
  EXPECT_EQ(door2->open, 1);
  rain->SetPosition(park);

  // Once the door's opening animation has run, the block falls past it.
  driver->Frames(120);
  EXPECT_LT(block->GetPosition().y, resting - 50.0f);
}

// All fourteen moving spikes switch on the same updates: at the first
// update and then every 3 s; those built on the second animation always
// show the other animation than the rest.
TEST_F(Level32PlayTest, TheMovingSpikesSwitchTogetherEveryThreeSeconds) {
  std::vector<Brenlow::SpikeClass*> spikes;
  for (Halvex::GameObject* o : All("spike")) {
    if (auto* spike = dynamic_cast<Brenlow::SpikeClass*>(o)) spikes.push_back(spike);
  }
  ASSERT_EQ(spikes.size(), 14u);
  const std::set<std::size_t> builtOnTwo = {0, 4, 6, 8, 11, 12};
  std::vector<int> switches;
  std::uint32_t shownByFirst = spikes[0]->GetCurrentAnimationIndex();
  EXPECT_EQ(shownByFirst, 0u) << "switched at the first update";
  for (int frame = 1; frame <= 400; ++frame) {
    driver->Frame();
    const std::uint32_t first = spikes[0]->GetCurrentAnimationIndex();
    for (std::size_t k = 0; k < spikes.size(); ++k) {
      const std::uint32_t expected = builtOnTwo.count(k) ? first : 1u - first;
      EXPECT_EQ(spikes[k]->GetCurrentAnimationIndex(), expected) << "spike " << k << " frame " << frame;
    }
    if (first != shownByFirst) switches.push_back(frame);
    shownByFirst = first;
  }
  ASSERT_EQ(switches.size(), 2u);
  // 3 s of 1/60 s steps summed in single precision reach 3.0 on the 181st.
  EXPECT_EQ(switches[1] - switches[0], 181);
}

// The boss walks right at 4.5 units a second through the physics scale, at
// one height, and nothing but the player stops it: set down (without a
// sweep) left of moving spike #7 and the wall at x 1305, it passes both at
// full speed without a hit with either.
TEST_F(Level32PlayTest, TheBossWalksRightThroughEverythingButThePlayer) {
  auto* boss = Get<Brenlow::BossClass>("boss");
  ASSERT_NE(boss, nullptr);
  ASSERT_NE(boss->GetCollisionObject(), nullptr);
  const double perFrame = 4.5 * Physics2D::PhysicsEngine::GetScale() / 60.0;
  const float startX = boss->GetPositionX();
  driver->Frames(60);
  EXPECT_NEAR(boss->GetPositionX() - startX, 60 * perFrame, 0.01);
  EXPECT_EQ(boss->GetPositionY(), 4.0f);

  boss->SetPosition(950.0f, 4.0f);
  boss->GetCollisionObject()->ResetOldPose();
  driver->Frame();
  const float from = boss->GetPositionX();
  for (int k = 1; k <= 460; ++k) {
    driver->Frame();
    const Halvex::CollisionResultsHandle results = boss->GetCollisionResults();
    for (const char* name : {"spike", "sprite1"}) {
      ASSERT_FALSE(results.IsCollidedWithSprite(name, true) || results.IsCollidedWithSprite(name, false))
          << name << " on frame " << k;
    }
  }
  EXPECT_NEAR(boss->GetPositionX() - from, 460 * perFrame, 0.05);
  EXPECT_EQ(boss->GetPositionY(), 4.0f);
  // Its shapes (x -147 to 144 about it) have gone past the spike and the wall.
  EXPECT_GT(boss->GetPositionX() - 147.0f, 1305.0f + 8.0f);
}

// The boss growls on its 302nd update, and its box kills the player it
// reaches.
TEST_F(Level32PlayTest, TheBossGrowlsOnItsThreeHundredAndSecondUpdate) {
  auto* boss = Get<Brenlow::BossClass>("boss");
  auto* growl = dynamic_cast<Halvex::Sound*>(Find(0, "zombieSound"));
  ASSERT_TRUE(boss && growl);
  ASSERT_FALSE(growl->IsPlaying());
  int updates = boss->growlTimer;  // the updates since the level started
  while (!growl->IsPlaying() && updates < 400) {
    driver->Frame();
    ++updates;
  }
  EXPECT_EQ(updates, 302);
  EXPECT_EQ(boss->growlTimer, 0);
}

TEST_F(Level32PlayTest, TheBossKillsThePlayerItReaches) {
  auto* boss = Get<Brenlow::BossClass>("boss");
  auto* player = Get<Brenlow::PlayerClass>("player");
  ASSERT_TRUE(boss && player);
  driver->Frames(30);  // the player has come to rest on the floor
  const double perFrame = 4.5 * Physics2D::PhysicsEngine::GetScale() / 60.0;
  // The boss's shapes end 144 right of it; set them 200 short of the player.
  boss->SetPosition(player->GetPositionX() - 344.0f, 4.0f);
  boss->GetCollisionObject()->ResetOldPose();
  int frames = 0;
  while (player->dead == 0 && frames < 400) {
    driver->Frame();
    ++frames;
  }
  ASSERT_NE(player->dead, 0);
  // Caught once the gap, less the player's half width (at most 50), is closed.
  EXPECT_GE(frames, static_cast<int>(150.0 / perFrame));
  EXPECT_LE(frames, static_cast<int>(200.0 / perFrame) + 2);
}

// The player set down (without a sweep) on the block beside the turret at
// (992, -183): the turret fires a copy of the template missile with its own
// smoke mounted, and the missile bursts on the player, who dies.
TEST_F(Level32PlayTest, ATurretFiresAtThePlayerInRangeAndItsMissileKillsHim) {
  auto* player = Get<Brenlow::PlayerClass>("player");
  ASSERT_NE(player, nullptr);
  ASSERT_EQ(All("missile").size(), 2u);
  player->SetPosition(1200.0f, -140.0f);
  player->GetCollisionObject()->ResetOldPose();
  Brenlow::MissileClass* fired = nullptr;
  for (int frames = 0; !fired && frames < 10; ++frames) {
    driver->Frame();
    for (Halvex::GameObject* o : All("missile")) {
      auto* missile = dynamic_cast<Brenlow::MissileClass*>(o);
      if (missile && missile->active) fired = missile;
    }
  }
  ASSERT_NE(fired, nullptr) << "no turret fired";
  driver->Frame();  // the layer takes the copy in and starts it
  EXPECT_EQ(All("missile").size(), 3u);
  ASSERT_EQ(fired->GetMountsCount(), 1u);
  EXPECT_EQ(Name(fired->GetMount(0)), "newsmoke");
  EXPECT_EQ(All("newsmoke").size(), 1u);

  int frames = 0;
  while (player->dead == 0 && frames < 120) {
    driver->Frame();
    ++frames;
  }
  ASSERT_NE(player->dead, 0) << "the missile never reached the player";
  EXPECT_EQ(All("missileex").size(), 2u);
  auto* text = Get<Halvex::Text>("deathtext");
  ASSERT_NE(text, nullptr);
  EXPECT_NEAR(text->GetPosition().y, player->GetPositionY() + 100.0f, 1.0f);
}

// An explosion on a turret base takes it down with the turning top at its
// place after 61 updates; the plain top on an upside-down base stays.
TEST_F(Level32PlayTest, AnExplosionOnATurretBaseTakesItsTurningTopDownWithIt) {
  auto* model = Get<Halvex::Sprite>("explosion");
  ASSERT_NE(model, nullptr);
  auto count = [&](const char* name, const char* at) {
    int n = 0;
    for (Halvex::GameObject* o : All(name)) n += At(o) == at;
    return n;
  };
  ASSERT_EQ(count("turretbase", "4258,-284"), 1);
  ASSERT_EQ(count("turrettop", "4258,-284"), 1);
  ASSERT_EQ(count("turrettop", "4118,-157"), 1);
  for (Math::Vector2D at : {Math::Vector2D(4258.0f, -284.0f), Math::Vector2D(4118.0f, -157.0f)}) {
    Core::SmartPtr<Halvex::Sprite> blast(static_cast<Halvex::Sprite*>(model->Clone()));
    blast->SetPosition(at);
    Layer(1)->AddGameObject(blast.Get());
  }
  driver->Frames(58);
  EXPECT_EQ(count("turretbase", "4258,-284"), 1);
  EXPECT_EQ(count("turrettop", "4258,-284"), 1);
  driver->Frames(6);
  EXPECT_EQ(count("turretbase", "4258,-284"), 0);
  EXPECT_EQ(count("turrettop", "4258,-284"), 0);
  EXPECT_EQ(count("turretbase", "4118,-157"), 0);
  EXPECT_EQ(count("turrettop", "4118,-157"), 1);
  EXPECT_EQ(All("turretbase").size(), 7u);
  EXPECT_EQ(All("turrettop").size(), 8u);
}

TEST_F(Level32PlayTest, ThePlayerOnTheTeleportEndsTheGameThroughTheLastWinScreenToTheCredits) {
  GameTest::ExpectFinish(*driver, kWin3);
  driver->Frames(10);
  ASSERT_EQ(driver->Game().GetCurrentLevelIndex(), kWin3);
  driver->input.buttons = PAL::kMouseLeft;
  driver->Frame();
  driver->input.buttons = 0;
  driver->Frame();
  EXPECT_EQ(driver->Game().GetCurrentLevelIndex(), kCredits);
}

}  // namespace level32_test
}  // namespace
