// Stage level12's own on the real engine: the order its layer files build
// in, its wires, and the rain on the spark wire that opens "door2". What
// every stage is checked for (its layers' objects, geometry, rules, finish
// and death) is in StageChecksTest.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_DoorClass.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_RainClass.h"
#include "game/brenlow_WireClasses.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Sprite.h"
#include "tests/game/StageTestSupport.h"

namespace {
namespace level12_test {

using GameTest::Name;

using Level12BuildTest = GameTest::StageBuildAt<2>;
using Level12PlayTest = GameTest::StagePlayAt<2>;

// Names in the order the builders made the objects: every object is
// numbered when it is made, and a layer starts and updates its objects in
// that order.
std::vector<std::string> NamesInBuildOrder(const std::vector<Halvex::GameObject*>& objects) {
  std::vector<std::string> names;
  for (Halvex::GameObject* o : GameTest::InBuildOrder(objects)) names.push_back(Name(o));
  return names;
}

TEST_F(Level12BuildTest, ObjectsAreBuiltInTheOrderOfTheLayerFiles) {
  Build();
  EXPECT_EQ(NamesInBuildOrder(Objects(0)),
            (std::vector<std::string>{"fps", "reclaimtext", "soundtext", "selball", "shootSound", "fireSound",
                                      "iceSound", "elecSound", "rainSound", "walkSound", "deadSound", "levelbgm",
                                      "missileSound", "cursor", "sound"}));
  // The blue lying ball is filed just before the player, the shot balls
  // just after it, then the other three lying balls.
  const std::vector<std::string> play = NamesInBuildOrder(Objects(1));
  const auto first = std::find(play.begin(), play.end(), "blueball2");
  ASSERT_NE(first, play.end());
  ASSERT_GE(play.end() - first, 9);
  EXPECT_EQ(std::vector<std::string>(first, first + 9),
            (std::vector<std::string>{"blueball2", "player", "yellowball", "redball", "greenball", "blueball",
                                      "yellowball2", "redball2", "greenball2"}));
}

// The live wire sparks on its three-frame animation; the loose wire pairs
// with nothing of the walls: group 7 with {7} only.
TEST_F(Level12BuildTest, TheWireSparksAndTheLooseWirePairsWithNothingOfTheWalls) {
  Build();
  auto* wire = Only<Brenlow::Sparkwire1_1Class>(1, "sparkwire");
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->GetCurrentAnimationIndex(), 1u);
  EXPECT_EQ(wire->GetFramesCount(1), 3u);
  EXPECT_TRUE(wire->IsPlaying());

  auto* openwire = Only<Halvex::Sprite>(1, "openwire");
  ASSERT_NE(openwire, nullptr);
  const Collision2D::DynamicObject* loose = openwire->GetCollisionObject();
  ASSERT_NE(loose, nullptr);
  EXPECT_EQ(loose->GetZCollision(), 7u);
  std::vector<int> groups;
  for (int z = 0; z < 256; ++z) {
    if (loose->GetCanCollid(static_cast<std::uint8_t>(z))) groups.push_back(z);
  }
  EXPECT_EQ(groups, std::vector<int>{7});
}

// A rain made over the open circuit turns the wire live and opens the far
// door. The shapes meet only where outlines cross: the rain's cloud box
// (y -70 to 25 about its centre) would hold the whole wire box (y -11 to 16)
// if centred on it, so the rain stands 70 higher and its lower edge runs
// across the wire.
TEST_F(Level12PlayTest, RainOnTheOpenCircuitMakesTheWireLiveAndOpensTheSecondDoor) {
  auto* wire = dynamic_cast<Brenlow::Sparkwire1_1Class*>(Find(1, "sparkwire"));
  auto* model = dynamic_cast<Brenlow::RainClass*>(Find(1, "rain"));
  auto* door = dynamic_cast<Brenlow::DoorClass*>(Find(1, "door2"));
  auto* other = dynamic_cast<Brenlow::DoorClass*>(Find(1, "door1"));
  ASSERT_NE(wire, nullptr);
  ASSERT_NE(model, nullptr);
  ASSERT_NE(door, nullptr);
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(wire->GetCurrentAnimationIndex(), 1u);
  driver->Frames(10);
  EXPECT_EQ(wire->GetCurrentAnimationIndex(), 1u) << "the model rain stands apart";
  EXPECT_EQ(door->open, 0);

  const Core::SmartPtr<Brenlow::RainClass> rain = AddCopyAt(*model, wire->GetPosition() + Math::Vector2D(0, 70));
  ASSERT_NE(rain.Get(), nullptr);
  const int frames = FramesUntil(10, [wire] { return wire->GetCurrentAnimationIndex() == 2; });
  EXPECT_EQ(wire->GetCurrentAnimationIndex(), 2u) << "after " << frames << " frames";
  EXPECT_EQ(door->open, 1);
  EXPECT_EQ(other->open, 0);
  // The door's machine shows the opening within a second.
  driver->Frames(60);
  EXPECT_EQ(door->GetCurrentAnimationIndex(), 1u);
  EXPECT_EQ(other->GetCurrentAnimationIndex(), 0u);
}

}  // namespace level12_test
}  // namespace
