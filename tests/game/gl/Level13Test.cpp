// Stage level13's own on the real engine: the objects that share a name,
// the collision settings where its rows differ, the small-door wire and the
// door switch. What every stage is checked for (its layers' objects,
// geometry, rules, finish and death) is in StageChecksTest.cpp.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_BallClass2.h"
#include "game/brenlow_DoorClass.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_RainClass.h"
#include "game/brenlow_WireClasses.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Sprite.h"
#include "input/Input_KeyCodes.h"
#include "input/Input_Mouse.h"
#include "tests/game/StageTestSupport.h"

namespace {
namespace level13_test {

using GameTest::Held;
using GameTest::Name;
using GameTest::Number;

class Level13BuildTest : public GameTest::StageBuildAt<3> {
protected:

  // The objects of one name in the play layer, in build order.
  std::vector<Halvex::GameObject*> Named(const char* name) {
    std::vector<Halvex::GameObject*> found;
    for (Halvex::GameObject* o : Objects(1)) {
      if (Name(o) == name) found.push_back(o);
    }
    return found;
  }
};

class Level13PlayTest : public GameTest::StagePlayAt<3> {
protected:

  Halvex::GameObject* At(const char* name, float x) {
    for (Halvex::GameObject* o : Held(Layer(1))) {
      if (Name(o) == name && o->GetPosition().x == x) return o;
    }
    ADD_FAILURE() << name << " at x " << x << " is missing";
    return nullptr;
  }
};

// A collision object's settings the way the stage file writes them:
// type/thickness/Z/{groups it collides with}/update-on-idle.
std::string CollisionOf(Halvex::GameObject* o) {
  auto* c = dynamic_cast<Collision2D::DynamicObject*>(o->GetCollisionObject());
  if (!c) return "none";
  std::string groups;
  for (int z = 0; z < 255; ++z) {
    if (c->GetCanCollid(static_cast<std::uint8_t>(z))) groups += (groups.empty() ? "" : ",") + std::to_string(z);
  }
  return std::to_string(c->GetCollisionType()) + "/" + Number(c->GetCollisionThickness()) + "/" +
         std::to_string(c->GetZCollision()) + "/{" + groups + "}/" + std::to_string(c->GetUpdateOnIdle());
}

TEST_F(Level13BuildTest, ObjectsSharingANameKeepTheirOwnClassesAnimationsAndBodies) {
  Build();
  struct Expected {
    const char* name;
    std::vector<std::string> objects;  // in build order
  };
  auto describe = [](Halvex::GameObject* o) {
    auto* sprite = dynamic_cast<Halvex::Sprite*>(o);
    return std::string(o->GetClassName()) + " " + std::to_string(sprite ? sprite->GetCurrentAnimationIndex() : 99) +
           " " + Number(o->GetPosition().x) + "," + Number(o->GetPosition().y) +
           (o->GetPhysicsId() != 0 ? " body" : "");
  };
  const Expected cases[] = {
      {"switch1", {"Switch4Class 0 1433,79", "Switch3Class 0 1706,-238", "SwitchClass 0 1187,-130"}},
      {"sparkwire",
       {"Halvex::Sprite 0 -654,-739", "Sparkwire1_2aClass 0 506,173", "Sparkwire1_2bClass 1 1819,182"}},
      // Red boxes but for #62 (blue) and #65 (yellow).
      {"box",
       {"BoxClass 0 -898,-698", "BoxClass 0 1123,-518", "BoxClass 1 -265,-212", "BoxClass 3 -221,-211",
        "BoxClass 0 -179,-210"}},
      // #81, in the storage area, has no body.
      {"fall2",
       {"FallClass 0 3480,488 body", "FallClass 0 2421,463 body", "FallClass 0 2957,463 body",
        "FallClass 0 541,-611", "FallClass 0 740,194 body"}},
      {"skeleton",
       {"SkeletonClass 0 -923,-813 body", "SkeletonClass 0 -95,-193 body", "SkeletonClass 0 1480,-193 body",
        "SkeletonClass 0 1756,-193 body"}},
  };
  for (const Expected& c : cases) {
    std::vector<std::string> got;
    for (Halvex::GameObject* o : Named(c.name)) got.push_back(describe(o));
    EXPECT_EQ(got, c.objects) << c.name;
  }
}

// The collision settings where the rows differ from their neighbours: the
// can-collide sets come out whole, none added (the start hooks' groups 32
// and 7 come only with the first update).
TEST_F(Level13BuildTest, CollisionObjectsCarryTheirRowsSettings) {
  Build();
  struct Case {
    const char* name;
    float x;
    const char* collision;
  };
  const Case cases[] = {
      {"ice", -548, "1/8/4/{0,1,2,5,6,22}/1"},
      {"sparkwire", -654, "1/8/7/{7}/1"},
      {"door4b", 1807, "1/8/0/{0,1}/1"},
      {"door2", 742, "1/8/0/{0,1,5,6}/1"},
      {"door3a", 1425, "1/4/0/{0,1,2}/1"},
      {"smalldoora1", 2421, "1/8/0/{0,5}/1"},
      {"spike", 2328, "1/4/11/{0}/1"},
      {"spike", 687, "1/4/11/{0,6}/1"},
      {"spike", 915, "1/4/11/{0}/1"},
      {"fall1", 407, "1/8/5/{0,1,2,4}/1"},
      {"fall2", 3480, "1/8/5/{0,1,4}/1"},
      {"fall2", 541, "0/4/0/{0}/0"},
      {"fall2", 740, "1/8/5/{0,1}/1"},
      {"fall", 237, "1/8/5/{0,1,2,4}/1"},
      {"pickball", -638, "1/4/2/{3}/1"},
      {"erase", -109, "1/4/2/{0,3,4,5}/1"},
      {"openwire", -786, "0/4/7/{7}/0"},
      {"skeleton", -923, "1/4/6/{0,22}/1"},
      {"skeleton", -95, "1/8/6/{0,4,22}/1"},
      {"skeleton", 1480, "1/8/6/{0,4,22,55}/1"},
      {"rain", -920, "1/8/7/{7}/1"},
      {"explosion", -199, "1/4/22/{0,4,6}/1"},
      {"switch1", 1706, "1/4/0/{0,4}/1"},
      {"redball", 13, "1/4/1/{0,3,4,5}/1"},
      {"redball2", 13, "1/4/3/{0,1,2}/1"},
      {"player", -326, "1/8/0/{0,3,4,5,6,11}/1"},
      {"floor", 0, "0/4/0/{0}/0"},
  };
  for (const Case& c : cases) {
    Halvex::GameObject* found = nullptr;
    for (Halvex::GameObject* o : Named(c.name)) {
      if (o->GetPosition().x == c.x) found = o;
    }
    ASSERT_NE(found, nullptr) << c.name << " at x " << c.x;
    EXPECT_EQ(CollisionOf(found), c.collision) << c.name << " at x " << c.x;
  }
  // The HUD's sound toggle, by its row too.
  auto* toggle = Only<Halvex::Sprite>(0, "sound");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(CollisionOf(toggle), "0/4/0/{0}/0");
}

// The switch of class Switch3Class is not pressed on the first frame, so
// it lets "door4a" open and keeps "door4b" shut from the start; the open
// door shows its opening animation once it has been closed half a second.
TEST_F(Level13PlayTest, TheReleasedSwitchOpensDoor4aOnTheFirstFrame) {
  auto* door4a = dynamic_cast<Brenlow::DoorClass*>(Find(1, "door4a"));
  auto* door4b = dynamic_cast<Brenlow::DoorClass*>(Find(1, "door4b"));
  ASSERT_NE(door4a, nullptr);
  ASSERT_NE(door4b, nullptr);
  EXPECT_EQ(door4a->open, 1);
  EXPECT_EQ(door4b->open, 0);
  driver->Frames(40);
  EXPECT_EQ(door4a->GetCurrentAnimationIndex(), 1u);
  EXPECT_EQ(door4b->GetCurrentAnimationIndex(), 0u);
}

// Rain on the wire that starts on its open circuit makes it live and opens
// the three small doors together; the blocks that rest on them fall.
TEST_F(Level13PlayTest, RainOnTheSmallDoorWireOpensTheSmallDoorsAndTheirBlocksFall) {
  Brenlow::Sparkwire1_2bClass* wire = nullptr;
  for (Halvex::GameObject* o : Held(Layer(1))) {
    if (auto* w = dynamic_cast<Brenlow::Sparkwire1_2bClass*>(o)) wire = w;
  }
  ASSERT_NE(wire, nullptr);
  auto* rain = dynamic_cast<Brenlow::RainClass*>(Find(1, "rain"));
  ASSERT_NE(rain, nullptr);
  std::vector<Brenlow::DoorClass*> doors;
  for (const char* name : {"smalldoora1", "smalldoora2", "smalldoora3"}) {
    doors.push_back(dynamic_cast<Brenlow::DoorClass*>(Find(1, name)));
    ASSERT_NE(doors.back(), nullptr) << name;
  }
  Halvex::GameObject* blocks[] = {At("fall2", 2421), At("fall1", 2686), At("fall2", 2957)};
  for (Halvex::GameObject* block : blocks) ASSERT_NE(block, nullptr);

  // Without rain the blocks come to rest on the closed doors.
  driver->Frames(120);
  EXPECT_EQ(wire->GetCurrentAnimationIndex(), 1u);
  float rested[3];
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    rested[i] = blocks[i]->GetPositionY();
    EXPECT_GT(rested[i], doors[i]->GetPositionY());
    EXPECT_EQ(doors[i]->open, 0);
  }
  driver->Frames(10);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(blocks[i]->GetPositionY(), rested[i]) << i;

  // A drop of rain just above the wire: the lower edge of the cloud crosses
  // the wire's outline (centred on it, the cloud would enclose the wire and
  // no edges would meet).
  const Core::SmartPtr<Brenlow::RainClass> drop = AddCopyAt(*rain, wire->GetPosition() + Math::Vector2D(0, 70));
  ASSERT_NE(drop.Get(), nullptr);
  FramesUntil(5, [wire] { return wire->GetCurrentAnimationIndex() == 2; });
  EXPECT_EQ(wire->GetCurrentAnimationIndex(), 2u);
  for (Brenlow::DoorClass* door : doors) EXPECT_EQ(door->open, 1) << Name(door);

  driver->Frames(90);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(doors[i]->GetCurrentAnimationIndex(), 1u);
    EXPECT_LT(blocks[i]->GetPositionY(), doors[i]->GetPositionY() - 50.0f) << "rested at " << rested[i];
  }
}

// Each wire hangs in a niche of the ceiling. Three balls shot straight up
// into the niche from the floor below lie against its roof and combine
// there: three yellow give lightning, which breaks the wire open; a red and
// two blue give rain, which makes it live, and the doors it holds open.
// Each row plays on a stage of its own: a live wire stays live.
struct Niche {
  const char* name;
  float wireX;
  float standX, standY;  // on the floor below the niche
  int aimX, aimY;        // the pointer, in client pixels
  float left, right, roof;
  std::vector<const char*> doors;
};

void PrintTo(const Niche& niche, std::ostream* out) { *out << niche.name; }

const Niche kNiches[] = {
    // Straight up: the camera keeps the player on the middle column.
    {"door2", 506, 500, -50, 512, 767, 439, 568, 244, {"door2"}},
    // On the switch that opens door4b, the door below the niche, and
    // aimed up past it into the niche's middle.
    {"small_doors", 1819, 1706, -198, 606, 614, 1714, 1917, 244, {"smalldoora1", "smalldoora2", "smalldoora3"}},
    // Further right on the same switch, aimed at window (616,150): the
    // first blue ball stops under the red one on the roof, and the cloud
    // forms right over the wire, its outline all around the wire's.
    {"small_doors_rained_on_whole", 1819, 1716, -198, 616, 617, 1714, 1917, 244,
     {"smalldoora1", "smalldoora2", "smalldoora3"}},
};

class Level13NicheTest : public Level13PlayTest, public ::testing::WithParamInterface<Niche> {};

TEST_P(Level13NicheTest, BallsShotIntoTheCeilingNicheLieThereAndPowerItsWire) {
  const Niche& n = GetParam();
  auto* player = dynamic_cast<Brenlow::PlayerClass*>(Find(1, "player"));
  ASSERT_NE(player, nullptr);
  namespace Key = Input::EngineKey;
  auto select = [&](int digit) {
    driver->Press(Key::Digit(digit));
    driver->Frame();
    driver->Release(Key::Digit(digit));
  };
  auto shoot = [&] {
    driver->input.buttons |= PAL::kMouseLeft;
    driver->Frame();
    driver->input.buttons &= ~PAL::kMouseLeft;
    driver->Frames(24);
  };
  Halvex::Sprite* wire = nullptr;
  for (Halvex::GameObject* o : Held(Layer(1))) {
    if (Name(o) == "sparkwire" && o->GetPosition().x == n.wireX) wire = dynamic_cast<Halvex::Sprite*>(o);
  }
  ASSERT_NE(wire, nullptr);
  auto lyingInNiche = [&](const char* name) {
    int count = 0;
    for (Halvex::GameObject* o : Held(Layer(1))) {
      const Math::Vector2D at = o->GetPosition();
      if (Name(o) == name && at.x > n.left && at.x < n.right && at.y > n.roof - 60 && at.y < n.roof) ++count;
    }
    return count;
  };
  // The skeletons that walk the floor below are not what is tested here.
  for (Halvex::GameObject* o : Held(Layer(1))) {
    if (Name(o) == "skeleton" && std::fabs(o->GetPositionX() - n.standX) < 500.0f) o->Destroy();
  }
  GameTest::PlaceWithoutSweep(*player, Math::Vector2D(n.standX, n.standY));
  driver->Frames(30);
  ASSERT_EQ(player->onGround, 1) << "at " << player->GetPositionX() << "," << player->GetPositionY();
  // A door under the niche that the switch opens waits until it has been
  // shut half a second, then takes 0.8 s to open.
  driver->Frames(60);
  player->SetStock(Brenlow::kRed, 15);
  player->SetStock(Brenlow::kBlue, 15);
  player->SetStock(Brenlow::kYellow, 15);
  driver->PointerAt(n.aimX, n.aimY);

  if (wire->GetCurrentAnimationIndex() == 0) {
    select(3);
    shoot();
    driver->Frames(30);
    EXPECT_EQ(lyingInNiche("yellowball2"), 1) << "the first ball does not lie against the roof";
    shoot();
    shoot();
    FramesUntil(120, [wire] { return wire->GetCurrentAnimationIndex() == 1; });
    EXPECT_EQ(wire->GetCurrentAnimationIndex(), 1u) << "the lightning did not break the wire open";
    EXPECT_EQ(lyingInNiche("yellowball2"), 0) << "the balls were not taken into the lightning";
  }
  for (const char* door : n.doors) {
    auto* d = dynamic_cast<Brenlow::DoorClass*>(Find(1, door));
    ASSERT_NE(d, nullptr) << door;
    EXPECT_EQ(d->open, 0) << door;
  }
  select(1);
  shoot();
  driver->Frames(30);
  EXPECT_EQ(lyingInNiche("redball2"), 1) << "the red ball does not lie against the roof";

  select(2);
  shoot();
  shoot();
  FramesUntil(120, [wire] { return wire->GetCurrentAnimationIndex() == 2; });
  EXPECT_EQ(wire->GetCurrentAnimationIndex(), 2u) << "the rain did not make the wire live";
  for (const char* door : n.doors) EXPECT_EQ(dynamic_cast<Brenlow::DoorClass*>(Find(1, door))->open, 1) << door;
  EXPECT_EQ(player->dead, 0);
}

INSTANTIATE_TEST_SUITE_P(Niches, Level13NicheTest, ::testing::ValuesIn(kNiches),
                         [](const ::testing::TestParamInfo<Niche>& info) { return std::string(info.param.name); });

}  // namespace level13_test
}  // namespace
