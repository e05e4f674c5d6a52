// Stage level21's own mechanics on the real engine: a turret firing at the
// player, its missile and its smoke. What every stage is checked for (its
// layers' objects, geometry, rules, finish and death) is in
// StageChecksTest.cpp.

#include <gtest/gtest.h>

#include <vector>

#include "game/brenlow_MissileClass.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_SmokeClass.h"
#include "halvex/Halvex_Layer.h"
#include "tests/game/StageTestSupport.h"

namespace {
namespace level21_test {

using GameTest::Held;
using GameTest::Name;

using Level21PlayTest = GameTest::StagePlayAt<5>;

// The player set down 180 to the right of the turret top at (221, -213),
// behind the wall block at x 262 to 342: the top fires a missile copy with
// its own smoke copy; the missile bursts on the block's face (the player
// lives), leaves a "missileex" copy, and its smoke goes on its 120th update
// after the stop.
TEST_F(Level21PlayTest, ATurretTopInRangeFiresAMissileThatBurstsOnAWallAndItsSmokeGoes) {
  auto* player = dynamic_cast<Brenlow::PlayerClass*>(Find(1, "player"));
  ASSERT_NE(player, nullptr);
  const auto copies = [this](const char* name) {
    std::vector<Halvex::GameObject*> found;
    for (Halvex::GameObject* o : Held(Layer(1))) {
      if (Name(o) == name) found.push_back(o);
    }
    return found;
  };
  const auto held = [this](Halvex::GameObject* object) {
    for (Halvex::GameObject* o : Held(Layer(1))) {
      if (o == object) return true;
    }
    return false;
  };

  // From its start about 550 away the player drew no fire.
  ASSERT_EQ(copies("missile").size(), 1u);
  player->SetOldPosition(Math::Vector2D(401, -199));

  Core::SmartPtr<Brenlow::MissileClass> missile;
  for (int frame = 0; frame < 5 && !missile; ++frame) {
    driver->Frame();
    for (Halvex::GameObject* o : copies("missile")) {
      auto* m = dynamic_cast<Brenlow::MissileClass*>(o);
      if (m && m->active != 0) missile = m;
    }
  }
  ASSERT_TRUE(missile) << "no missile was fired";
  EXPECT_EQ(copies("missile").size(), 2u);  // the pattern and the one copy
  EXPECT_EQ(missile->GetPosition(), Math::Vector2D(221, -213));
  ASSERT_EQ(copies("newsmoke").size(), 0u);  // it starts with its first update
  driver->Frame();
  ASSERT_EQ(copies("newsmoke").size(), 1u);
  Core::SmartPtr<Halvex::GameObject> smoke = copies("newsmoke")[0];
  ASSERT_NE(dynamic_cast<Brenlow::SmokeClass*>(smoke.Get()), nullptr);

  Math::Vector2D last = missile->GetPosition();
  int flight = 0;
  while (held(missile.Get()) && flight < 120) {
    last = missile->GetPosition();
    driver->Frame();
    ++flight;
  }
  ASSERT_FALSE(held(missile.Get())) << "the missile never burst";
  EXPECT_EQ(player->dead, 0);
  EXPECT_GT(last.x, 221.0f);
  EXPECT_LT(last.x, 262.0f) << "the missile passed the wall's face";
  EXPECT_EQ(copies("missileex").size(), 2u);

  int fading = 0;
  while (held(smoke.Get()) && fading < 200) {
    driver->Frame();
    ++fading;
  }
  // The smoke was added after its missile, so it updates after it and its
  // first update after the stop comes in the burst frame itself.
  EXPECT_EQ(1 + fading, 120);
}

}  // namespace level21_test
}  // namespace
