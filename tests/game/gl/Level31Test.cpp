// Stage level31's own on the real engine: what its tables place by build
// order, its depth order, and its switches, wires, fire, turrets and boss at
// play. What every stage is checked for (its layers' objects, geometry,
// rules, finish and death) is in StageChecksTest.cpp.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_BossClass.h"
#include "game/brenlow_DoorClass.h"
#include "game/brenlow_MissileClass.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_WireClasses.h"
#include "game/brenlow_SpikeClass.h"
#include "game/brenlow_TurretTopClass.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sprite.h"
#include "input/Input_KeyCodes.h"
#include "input/Input_Mouse.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "tests/game/StageTestSupport.h"

namespace {
namespace level31_test {

using GameTest::Held;
using GameTest::InBuildOrder;
using GameTest::Name;

constexpr std::size_t kPlayObjects = 144;

// Place n of a layer's build order (counted from 1, as the stage's tables do).
Halvex::GameObject* Place(const std::vector<Halvex::GameObject*>& objects, std::size_t n) {
  return n >= 1 && n <= objects.size() ? objects[n - 1] : nullptr;
}

using Level31BuildTest = GameTest::StageBuildAt<9>;

class Level31PlayTest : public GameTest::StagePlayAt<9> {
protected:
  // The play-layer object of that name that stands within 20 units of
  // (x, y) (the boxes are gone by now, so places in the build order no
  // longer count).
  template <typename T = Halvex::GameObject>
  T* Near(const char* name, float x, float y) {
    for (Halvex::GameObject* o : Held(Layer(1))) {
      if (Name(o) == name && std::fabs(o->GetPosition().x - x) <= 20.0f && std::fabs(o->GetPosition().y - y) <= 20.0f) {
        return dynamic_cast<T*>(o);
      }
    }
    return nullptr;
  }
  Brenlow::PlayerClass* Player() { return dynamic_cast<Brenlow::PlayerClass*>(Find(1, "player")); }
  int Count(const char* name) {
    int count = 0;
    for (Halvex::GameObject* o : Held(Layer(1))) count += Name(o) == name;
    return count;
  }
  // Keeps `object` on `spot` for `frames` frames. Set as not moved there,
  // so the collision pass does not sweep it across the stage on its way.
  void HoldOn(Halvex::GameObject* object, Math::Vector2D spot, int frames) {
    for (int k = 0; k < frames; ++k) {
      object->SetOldPosition(spot.x, spot.y);
      object->SetPosition(spot);
      driver->Frame();
    }
  }
};

// Sprites stand in z order; only the smoke, built last, goes back.
TEST_F(Level31BuildTest, SpritesAreBuiltInDepthOrder) {
  Build();
  const std::vector<Halvex::GameObject*> play = InBuildOrder(Objects(1));
  ASSERT_EQ(play.size(), kPlayObjects);
  for (std::size_t n = 6; n < kPlayObjects - 1; ++n) {
    if (dynamic_cast<Halvex::Sprite*>(play[n - 1]) && dynamic_cast<Halvex::Sprite*>(play[n])) {
      EXPECT_LE(play[n - 1]->GetZOrder(), play[n]->GetZOrder()) << "place " << n + 1;
    }
  }
}

// What the stage's tables place by build order, and the boss's collision
// groups.
TEST_F(Level31BuildTest, TheBuildOrderPlacesEachObjectWhereTheTablesHaveIt) {
  Build();
  const std::vector<Halvex::GameObject*> play = InBuildOrder(Objects(1));
  ASSERT_EQ(play.size(), kPlayObjects);

  // The player comes before the last two shot-ball templates, as the
  // stage's build order has it; the boss, the pause panel and the smoke end it.
  std::vector<std::string> tail;
  for (std::size_t n = 137; n <= kPlayObjects; ++n) tail.push_back(Name(Place(play, n)));
  EXPECT_EQ(tail, (std::vector<std::string>{"player", "redball", "yellowball", "gcolor", "gun", "boss", "pausemenu",
                                            "smoke"}));

  // The two moving spikes start on opposite animations.
  auto* spike5 = dynamic_cast<Brenlow::SpikeClass*>(Place(play, 5));
  auto* spike6 = dynamic_cast<Brenlow::SpikeClass*>(Place(play, 6));
  ASSERT_NE(spike5, nullptr);
  ASSERT_NE(spike6, nullptr);
  EXPECT_EQ(spike5->GetCurrentAnimationIndex(), 1u);
  EXPECT_EQ(spike6->GetCurrentAnimationIndex(), 0u);

  auto* wire = dynamic_cast<Brenlow::Sparkwire1_1Class*>(Place(play, 7));
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(Name(wire), "sparkwire");
  EXPECT_EQ(wire->GetCurrentAnimationIndex(), 1u);
  EXPECT_EQ(wire->GetCurrentAnimationName(), Core::String("OPENCIRCUITWIRE"));
  EXPECT_EQ(wire->GetRotationAngle(), 90.0f);

  auto* block = dynamic_cast<Halvex::Sprite*>(Place(play, 74));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(Name(block), "fall1");
  EXPECT_EQ(block->GetCurrentAnimationName(), Core::String("FALL3"));
  EXPECT_EQ(block->GetCollisionActorIndex(), 47);

  Halvex::GameObject* skeleton = Place(play, 84);
  ASSERT_NE(skeleton, nullptr);
  EXPECT_EQ(Name(skeleton), "skeleton");
  EXPECT_EQ(skeleton->GetPhysicsId(), 0u);

  // The boss collides with group 0 alone.
  auto* boss = Only<Brenlow::BossClass>(1, "boss");
  ASSERT_NE(boss, nullptr);
  const Collision2D::DynamicObject* bossCollision = boss->GetCollisionObject();
  ASSERT_NE(bossCollision, nullptr);
  for (int group = 0; group < 256; ++group) {
    EXPECT_EQ(bossCollision->GetCanCollid(static_cast<std::uint8_t>(group)) != 0, group == 0) << group;
  }
}

// The player held on each switch opens that switch's door; the door's
// machine shows it opening once it has been closed half a second.
TEST_F(Level31PlayTest, ThePlayerOnEachSwitchOpensItsDoor) {
  struct Case {
    const char* className;
    float x, y;
    const char* door;
  };
  for (const Case& c : {Case{"SwitchClass", 1516, 191, "door1"}, Case{"Switch2Class", 2034, -198, "door3"}}) {
    SCOPED_TRACE(c.door);
    Halvex::GameObject* plate = Near("switch1", c.x, c.y);
    auto* door = dynamic_cast<Brenlow::DoorClass*>(Find(1, c.door));
    ASSERT_NE(plate, nullptr);
    EXPECT_STREQ(plate->GetClassName(), c.className);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->open, 0);
    HoldOn(Player(), plate->GetPosition(), 3);
    EXPECT_EQ(door->open, 1);
    HoldOn(Player(), plate->GetPosition(), 30);
    EXPECT_EQ(door->GetCurrentAnimationIndex(), 1u);
    EXPECT_EQ(Player()->dead, 0);
  }
}

// Rain on the open-circuit wire closes its circuit and opens "door2".
TEST_F(Level31PlayTest, RainOnTheOpenWireOpensTheSecondDoor) {
  auto* wire = Near<Brenlow::Sparkwire1_1Class>("sparkwire", 3353, 235);
  auto* door = dynamic_cast<Brenlow::DoorClass*>(Find(1, "door2"));
  Halvex::GameObject* rain = Find(1, "rain");
  ASSERT_NE(wire, nullptr);
  ASSERT_NE(door, nullptr);
  ASSERT_NE(rain, nullptr);
  EXPECT_EQ(door->open, 0);
  HoldOn(rain, wire->GetPosition(), 3);
  EXPECT_EQ(wire->GetCurrentAnimationIndex(), 2u);
  EXPECT_EQ(door->open, 1);
}

// The block over "door1" drops through the ceiling, rests on the closed
// door and falls on once the door is open.
TEST_F(Level31PlayTest, TheBlockOnTheFirstDoorFallsWhenItOpens) {
  Halvex::GameObject* block = Near("fall1", 1264, 592);
  Halvex::GameObject* door = Find(1, "door1");
  Halvex::GameObject* plate = Near("switch1", 1516, 191);
  ASSERT_NE(block, nullptr);
  ASSERT_NE(door, nullptr);
  ASSERT_NE(plate, nullptr);
  driver->Frames(240);
  const float rest = block->GetPosition().y;
  driver->Frames(30);
  EXPECT_EQ(block->GetPosition().y, rest);
  // Through the ceiling and onto the door (whose shapes are not scaled
  // with its picture).
  EXPECT_LT(rest, 592.0f - 100.0f);
  EXPECT_GT(rest, door->GetPosition().y + 86.0f);

  HoldOn(Player(), plate->GetPosition(), 90);
  EXPECT_LT(block->GetPosition().y, door->GetPosition().y - 50.0f);
}

// A turret top fires at a player within 450; its missile trails smoke and,
// on the player, bursts and kills him.
TEST_F(Level31PlayTest, ATurretShootsThePlayerDown) {
  auto* top = Near<Brenlow::TurretTopClass>("turrettop", 4460, -284);
  ASSERT_NE(top, nullptr);
  const int missiles = Count("missile");
  ASSERT_EQ(missiles, 2);
  const Math::Vector2D spot(top->GetPosition().x - 300.0f, top->GetPosition().y + 60.0f);
  Brenlow::MissileClass* shot = nullptr;
  for (int k = 0; k < 10 && !shot; ++k) {
    HoldOn(Player(), spot, 1);
    for (Halvex::GameObject* o : Held(Layer(1))) {
      auto* missile = dynamic_cast<Brenlow::MissileClass*>(o);
      if (missile && missile->active) shot = missile;
    }
  }
  ASSERT_NE(shot, nullptr) << "no shot";
  HoldOn(Player(), spot, 1);  // the shot starts in the frame after it is filed
  ASSERT_EQ(shot->GetMountsCount(), 1u);
  EXPECT_EQ(Name(shot->GetMount(0)), "newsmoke");

  int frames = 0;
  while (Player()->dead == 0 && frames < 300) {
    HoldOn(Player(), spot, 1);
    ++frames;
  }
  EXPECT_EQ(Player()->dead, 1);
  EXPECT_EQ(Count("missileex"), 2);
  auto* deathText = Find(1, "deathtext");
  ASSERT_NE(deathText, nullptr);
  EXPECT_EQ(deathText->GetPosition(),
            Math::Vector2D(Player()->GetPositionX(), Player()->GetPositionY() + 100.0f));
}

// An explosion on a base takes the base and the turret top on it, 61
// updates on; a plain top on a base stays.
TEST_F(Level31PlayTest, AnExplosionRemovesABaseAndItsTurretTop) {
  struct Case {
    float x, y;
    bool topGoes;
  };
  for (const Case& c : {Case{4460, -284, true}, Case{4153, -205, false}}) {
    SCOPED_TRACE(c.x);
    Halvex::GameObject* explosion = Find(1, "explosion");
    // Held here too, so they can still be asked once the layer lets them go.
    const Core::SmartPtr<Halvex::GameObject> base = Near("turretbase", c.x, c.y);
    const Core::SmartPtr<Halvex::GameObject> top = Near("turrettop", c.x, c.y);
    ASSERT_NE(explosion, nullptr);
    ASSERT_NE(base.Get(), nullptr);
    ASSERT_NE(top.Get(), nullptr);
    EXPECT_EQ(dynamic_cast<Brenlow::TurretTopClass*>(top.Get()) != nullptr, c.topGoes);
    const Math::Vector2D away = explosion->GetPosition();
    HoldOn(explosion, base->GetPosition(), 1);
    explosion->SetPosition(away);
    int frames = 1;
    while (!base->IsDestroyRequested() && frames < 200) {
      driver->Frame();
      ++frames;
    }
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(top->IsDestroyRequested(), c.topGoes);
    driver->Frame();
  }
}

// The boss flies right at 4.5 body units a second through everything but
// the player, from the stage's first update on.
TEST_F(Level31PlayTest, TheBossFliesRightAtItsSpeed) {
  auto* boss = dynamic_cast<Brenlow::BossClass*>(Find(1, "boss"));
  ASSERT_NE(boss, nullptr);
  const Math::Vector2D start = boss->GetPosition();
  const float perFrame = 4.5f * Physics2D::PhysicsEngine::GetScale() * GameTest::kFrameTime;
  driver->Frames(600);
  EXPECT_NEAR(boss->GetPosition().x, start.x + 600 * perFrame, 1.0f);
  EXPECT_EQ(boss->GetPosition().y, start.y);
}

// Left where he starts, the player is caught by the boss and dies.
TEST_F(Level31PlayTest, TheBossCatchesAPlayerWhoStays) {
  auto* boss = dynamic_cast<Brenlow::BossClass*>(Find(1, "boss"));
  ASSERT_NE(boss, nullptr);
  int frames = 0;
  while (Player()->dead == 0 && frames < 2000) {
    driver->Frame();
    ++frames;
  }
  ASSERT_EQ(Player()->dead, 1);
  // The boss's box (150 either side of it) has reached the player's (50).
  EXPECT_GE(boss->GetPosition().x + 150.0f, Player()->GetPositionX() - 50.0f);
  EXPECT_LE(boss->GetPosition().x + 150.0f, Player()->GetPositionX() + 50.0f);
  EXPECT_NEAR(frames, 956, 60);
}

// Past door2, short of the fire: three blue balls dropped into the fire make
// an ice block on the floor inside it, a red one shot flat lies against the
// block's side, and two blue ones shot after it make rain whose cloud lies
// wholly inside the fire's outline, which it never crosses. The fire goes
// out all the same.
TEST_F(Level31PlayTest, RainMadeWhollyInsideTheFirePastTheSecondDoorPutsItOut) {
  Brenlow::PlayerClass* player = Player();
  auto* fire = Near<Halvex::Sprite>("fire", 3829, -26);
  ASSERT_NE(player, nullptr);
  ASSERT_NE(fire, nullptr);
  namespace Key = Input::EngineKey;
  struct Shot {
    int colour;
    int aimX, aimY;  // the pointer, in client pixels
  };
  const Shot shots[] = {{Brenlow::kBlue, 870, 767}, {Brenlow::kBlue, 870, 767}, {Brenlow::kBlue, 870, 767},
                        {Brenlow::kRed, 1000, 320},  {Brenlow::kBlue, 1000, 320}, {Brenlow::kBlue, 1000, 320}};
  GameTest::PlaceWithoutSweep(*player, Math::Vector2D(3600, -98));
  driver->Frames(30);
  ASSERT_EQ(player->onGround, 1);
  player->SetStock(Brenlow::kRed, 15);
  player->SetStock(Brenlow::kBlue, 15);
  Halvex::GameObject* rain = nullptr;
  for (const Shot& shot : shots) {
    ASSERT_EQ(fire->GetOpacity(), 1.0f) << "the fire went out before the rain";
    driver->Press(Key::Digit(shot.colour));
    driver->Frame();
    driver->Release(Key::Digit(shot.colour));
    driver->PointerAt(shot.aimX, shot.aimY);
    driver->input.buttons |= PAL::kMouseLeft;
    driver->Frame();
    driver->input.buttons &= ~PAL::kMouseLeft;
    driver->Frames(45);
    rain = Near("rain", 3780, -67);
  }
  ASSERT_NE(Near("ice", 3850, -120), nullptr) << "no ice block in the fire";
  ASSERT_NE(rain, nullptr) << "no rain in the fire";
  // The cloud's box (-69..65 by -70..25) inside the fire's (-148..131 by
  // -121..-9).
  const Math::Vector2D r = rain->GetPosition();
  const Math::Vector2D f = fire->GetPosition();
  EXPECT_GT(r.x - 69.0f, f.x - 148.0f);
  EXPECT_LT(r.x + 65.0f, f.x + 131.0f);
  EXPECT_GT(r.y - 70.0f, f.y - 121.0f);
  EXPECT_LT(r.y + 25.0f, f.y - 9.0f);
  EXPECT_LT(fire->GetOpacity(), 1.0f) << "the rain did not put the fire out";
  EXPECT_EQ(player->dead, 0);
}

}  // namespace level31_test
}  // namespace
