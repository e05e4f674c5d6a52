// Stage level31 built from its data files on the real engine: what its
// layers hold after the build, its static geometry, its collision rules
// reached through the game at index 9, its switches, wires, turrets and
// boss at play.

// The checks every stage shares (actors, building twice, finish, death) are
// in StageChecksTest.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_BossClass.h"
#include "game/brenlow_DoorClass.h"
#include "game/brenlow_MissileClass.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_SmokeClass.h"
#include "game/brenlow_WireClasses.h"
#include "game/brenlow_SpikeClass.h"
#include "game/brenlow_TurretTopClass.h"
#include "halvex/Halvex_Game.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "tests/game/StageTestSupport.h"

namespace {
namespace level31_test {

using GameTest::Held;
using GameTest::IsHud;
using GameTest::Name;
using GameTest::Number;

constexpr std::uint32_t kLevel31 = 9;
constexpr std::size_t kPlayObjects = 144;

// A layer's objects in the order they were made (the layer files them by
// name until its first update).
std::vector<Halvex::GameObject*> InBuildOrder(std::vector<Halvex::GameObject*> objects) {
  std::sort(objects.begin(), objects.end(),
            [](Halvex::GameObject* a, Halvex::GameObject* b) { return a->GetID() < b->GetID(); });
  return objects;
}

// Place n of a layer's build order (counted from 1, as the stage's tables do).
Halvex::GameObject* Place(const std::vector<Halvex::GameObject*>& objects, std::size_t n) {
  return n >= 1 && n <= objects.size() ? objects[n - 1] : nullptr;
}

std::string At(Halvex::GameObject* o) {
  return Name(o) + " " + Number(o->GetPosition().x) + "," + Number(o->GetPosition().y);
}

// The level factory with a note of every layer it fills and of the static
// segments that layer's collision layer holds right after.
class NotingFactory : public Brenlow::MyLevelFactory {
public:
  std::vector<std::string> filled;

protected:
  void FillLayer(std::uint32_t index, std::uint32_t layer) override {
    MyLevelFactory::FillLayer(index, layer);
    const Collision2D::CollisionLayer* statics =
        Halvex::Game::GetInstance()->GetCollisionEngine()->GetLayer(layers[layer]->GetCollisionId());
    filled.push_back(std::to_string(layer) + ":" + std::to_string(statics ? statics->GetLineSegmentsNumber() : 0));
  }
};

class Level31BuildTest : public GameTest::StageBuildTest {
protected:
  Level31BuildTest() : StageBuildTest(kLevel31) {}
};

class Level31PlayTest : public GameTest::StagePlayTest {
protected:
  Level31PlayTest() : StagePlayTest(kLevel31) {}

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

TEST_F(Level31BuildTest, LayersHoldTheStageObjectsWithTheirCollisionObjectsBodiesAndHudFlags) {
  Build();
  const std::vector<Halvex::GameObject*> hud = Objects(0), play = InBuildOrder(Objects(1)), background = Objects(2),
                                         camera = Objects(3);
  EXPECT_EQ(hud.size(), 16u);
  EXPECT_EQ(play.size(), kPlayObjects);
  EXPECT_EQ(background.size(), 1u);
  ASSERT_EQ(camera.size(), 1u);
  EXPECT_EQ(Name(camera[0]), "camera0");

  GameTest::ExpectNameCounts(play, {{"sprite1", 27}, {"spike", 26}, {"box", 8}, {"sprite0", 7}, {"turretbase", 7},
                                     {"turrettop", 7}, {"fire", 6}, {"fall1", 5}, {"ice", 4}, {"skeleton", 4},
                                     {"sparkwire", 2}, {"switch1", 2}, {"fall", 2}, {"missile", 2}});
  int movingSpikes = 0, turretTops = 0;
  for (Halvex::GameObject* o : play) {
    movingSpikes += dynamic_cast<Brenlow::SpikeClass*>(o) != nullptr;
    turretTops += dynamic_cast<Brenlow::TurretTopClass*>(o) != nullptr;
  }
  EXPECT_EQ(movingSpikes, 2);
  EXPECT_EQ(turretTops, 5);

  int hudCollisions = 0, playCollisions = 0, hudFlags = 0;
  for (Halvex::GameObject* o : hud) {
    hudCollisions += o->GetCollisionObject() != nullptr;
    hudFlags += IsHud(o);
    EXPECT_EQ(o->GetPhysicsId(), 0u) << Name(o);
  }
  std::set<std::string> bodies;
  for (Halvex::GameObject* o : play) {
    playCollisions += o->GetCollisionObject() != nullptr;
    if (o->GetPhysicsId() != 0) bodies.insert(At(o));
    EXPECT_FALSE(IsHud(o)) << Name(o);
  }
  EXPECT_EQ(background[0]->GetCollisionObject(), nullptr);
  EXPECT_FALSE(IsHud(background[0]));
  EXPECT_EQ(hudCollisions, 2);
  EXPECT_EQ(playCollisions, 139);
  EXPECT_EQ(hudFlags, 6);
  EXPECT_EQ(bodies, (std::set<std::string>{
                        "ice 61,167", "ice -548,-615", "ice 1601,-244", "ice 4040,-74",
                        "fall1 1264,592", "fall1 1595,-82", "fall1 2368,664", "fall1 2173,656", "fall 2584,679",
                        "skeleton 3600,164", "skeleton 4512,164", "skeleton 3997,163", "boss -1550,4",
                        "missile 225,-781", "missile 146,-780", "player -306,183", "redball 13,-537",
                        "blueball 16,-511", "greenball 42,-511", "yellowball 37,-537", "erase -109,-608"}));

  // Sprites stand in z order; only the smoke, built last, goes back.
  for (std::size_t n = 6; n < kPlayObjects - 1; ++n) {
    if (dynamic_cast<Halvex::Sprite*>(play[n - 1]) && dynamic_cast<Halvex::Sprite*>(play[n])) {
      EXPECT_LE(play[n - 1]->GetZOrder(), play[n]->GetZOrder()) << "place " << n + 1;
    }
  }
}

TEST_F(Level31BuildTest, SpotValuesAfterTheBuild) {
  Build();
  const std::vector<Halvex::GameObject*> play = InBuildOrder(Objects(1));
  ASSERT_EQ(play.size(), kPlayObjects);

  // The player comes before the last two shot-ball templates, as the
  // stage's build order has it; the boss, the pause panel and the smoke end it.
  std::vector<std::string> tail;
  for (std::size_t n = 137; n <= kPlayObjects; ++n) tail.push_back(Name(Place(play, n)));
  EXPECT_EQ(tail, (std::vector<std::string>{"player", "redball", "yellowball", "gcolor", "gun", "boss", "pausemenu",
                                            "smoke"}));

  auto* music = Only<Halvex::Sound>(0, "bossbgm");
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_TRUE(music->GetLooping());
  EXPECT_EQ(music->GetVolume(), 0.0f);
  for (Halvex::GameObject* o : Objects(0)) {
    auto* sound = dynamic_cast<Halvex::Sound*>(o);
    if (sound && sound != music) {
      EXPECT_FALSE(sound->IsPlaying()) << Name(o);
    }
  }
  EXPECT_EQ(Only<Halvex::Sound>(0, "deadSound")->GetVolume(), 0.51f);
  EXPECT_EQ(Only<Halvex::Sound>(0, "zombieSound")->GetVolume(), 0.52f);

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

  auto* boss = Only<Brenlow::BossClass>(1, "boss");
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->GetPosition(), Math::Vector2D(-1550, 4));
  EXPECT_EQ(boss->GetScaleX(), 1.3f);
  EXPECT_EQ(boss->GetScaleY(), 1.3f);
  EXPECT_EQ(boss->GetZOrder(), 1.2f);
  const Collision2D::DynamicObject* bossCollision = boss->GetCollisionObject();
  ASSERT_NE(bossCollision, nullptr);
  EXPECT_EQ(bossCollision->GetZCollision(), 37);
  for (int group = 0; group < 256; ++group) {
    EXPECT_EQ(bossCollision->GetCanCollid(static_cast<std::uint8_t>(group)) != 0, group == 0) << group;
  }

  auto* player = Only<Brenlow::PlayerClass>(1, "player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetPosition(), Math::Vector2D(-306, 183));
  EXPECT_TRUE(player->GetFlipHorizontal());
  EXPECT_EQ(player->GetZOrder(), 1.0f);

  auto* gcolor = Only<Halvex::Sprite>(1, "gcolor");
  ASSERT_NE(gcolor, nullptr);
  EXPECT_FALSE(gcolor->IsPlaying());
  auto* door3 = Only<Brenlow::DoorClass>(1, "door3");
  ASSERT_NE(door3, nullptr);
  EXPECT_EQ(door3->GetScaleX(), 2.5f);
  EXPECT_EQ(door3->GetScaleY(), 1.0f);
  EXPECT_FALSE(door3->GetLoop());

  auto* pause = Only<Halvex::Sprite>(1, "pausemenu");
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->GetOpacity(), 0.5f);
  EXPECT_EQ(pause->GetScaleX(), 40.0f);
  EXPECT_EQ(pause->GetScaleY(), 30.0f);
  EXPECT_EQ(pause->GetZOrder(), 10.0f);

  auto* smoke = dynamic_cast<Brenlow::SmokeClass*>(play.back());
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(Name(smoke), "smoke");
  EXPECT_EQ(smoke->GetEmissionRateMinimum(), 20.0f);
  EXPECT_EQ(smoke->GetEmissionRateMaximum(), 20.0f);
  EXPECT_FALSE(smoke->GetUseLocalCoordinates());
  EXPECT_EQ(smoke->GetCollisionObject(), nullptr);

  // Every turret top stands exactly on a turret base.
  std::multiset<std::string> bases, tops;
  for (Halvex::GameObject* o : play) {
    if (Name(o) == "turretbase") bases.insert(At(o).substr(11));
    if (Name(o) == "turrettop") tops.insert(At(o).substr(10));
  }
  EXPECT_EQ(bases, tops);
}

// Each layer reads its static file last, in layer order; only the play
// layer's file holds shapes (slot 0 counts too).
TEST_F(Level31BuildTest, LayersReadTheirStaticFilesInOrder) {
  auto* noting = new NotingFactory();
  factory = noting;
  Build();
  const std::uint32_t announced = GameTest::AnnouncedSegments("level9_layer1.txt");
  EXPECT_EQ(announced, 112u);
  EXPECT_EQ(noting->filled,
            (std::vector<std::string>{"0:1", "1:" + std::to_string(announced + 1), "2:1", "3:1"}));
}

TEST_F(Level31PlayTest, AfterTheFirstUpdateTheMusicPlaysAndTheBoxesAreGone) {
  auto* music = dynamic_cast<Halvex::Sound*>(Find(0, "bossbgm"));
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FLOAT_EQ(music->GetVolume(), 0.2f);
  EXPECT_EQ(Held(Layer(0)).size(), 16u);
  EXPECT_EQ(Held(Layer(1)).size(), kPlayObjects - 8);
  EXPECT_EQ(Count("box"), 0);
  EXPECT_EQ(StaticSegments(1), 112u + 1);
  EXPECT_EQ(StaticCircles(1), 1u);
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

}  // namespace level31_test
}  // namespace
