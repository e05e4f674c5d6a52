// Stage level12 built from its data files on the real engine: what its
// layers hold after the build, its static geometry, its collision rules
// reached through the game at index 2 and the rain on the spark wire that
// opens "door2".

// The checks every stage shares (actors, building twice, finish, death) are
// in StageChecksTest.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_DoorClass.h"
#include "game/brenlow_PlayRules.h"
#include "game/brenlow_RainClass.h"
#include "game/brenlow_WireClasses.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"
#include "tests/game/StageTestSupport.h"

namespace {
namespace level12_test {

using GameTest::Held;
using GameTest::IsHud;
using GameTest::Name;
using GameTest::Number;

constexpr std::uint32_t kLevel12 = 2;

// Names in the order the builders made the objects: every object is
// numbered when it is made, and a layer starts and updates its objects in
// that order.
std::vector<std::string> InBuildOrder(std::vector<Halvex::GameObject*> objects) {
  std::sort(objects.begin(), objects.end(),
            [](Halvex::GameObject* a, Halvex::GameObject* b) { return a->GetID() < b->GetID(); });
  std::vector<std::string> names;
  for (Halvex::GameObject* o : objects) names.push_back(Name(o));
  return names;
}

class Level12BuildTest : public GameTest::StageBuildTest {
protected:
  Level12BuildTest() : StageBuildTest(kLevel12) {}
};

class Level12PlayTest : public GameTest::StagePlayTest {
protected:
  Level12PlayTest() : StagePlayTest(kLevel12) {}
};

TEST_F(Level12BuildTest, LayersHoldTheStageObjectsByNameWithTheirCollisionBodiesAndHudFlags) {
  Build();
  const std::vector<Halvex::GameObject*> hud = Objects(0), play = Objects(1), background = Objects(2),
                                         camera = Objects(3);
  EXPECT_EQ(hud.size(), 15u);
  EXPECT_EQ(play.size(), 69u);
  EXPECT_EQ(background.size(), 1u);
  ASSERT_EQ(camera.size(), 1u);
  EXPECT_EQ(Name(camera[0]), "camera0");

  GameTest::ExpectNameCounts(play, {{"spike", 10}, {"box", 6}, {"sprite0", 5}, {"sprite1", 6}, {"skeleton", 2},
                                     {"fall", 2}, {"fall1", 2}});

  // Boxes: red (animation 0) and blue (animation 1) at their places.
  std::set<std::string> boxes;
  for (Halvex::GameObject* o : play) {
    if (Name(o) != "box") continue;
    auto* box = dynamic_cast<Halvex::Sprite*>(o);
    ASSERT_NE(box, nullptr);
    boxes.insert(std::to_string(box->GetCurrentAnimationIndex()) + " " + Number(o->GetPosition().x) + "," +
                 Number(o->GetPosition().y));
  }
  EXPECT_EQ(boxes, (std::set<std::string>{"0 -898,-698", "0 1123,-518", "0 1487,-112", "0 -32,-109", "1 -89,-111",
                                          "1 845,-116"}));

  int collisions = 0, bodies = 0, hudFlags = 0;
  for (Halvex::GameObject* o : hud) {
    collisions += o->GetCollisionObject() != nullptr;
    hudFlags += IsHud(o);
  }
  for (Halvex::GameObject* o : play) {
    collisions += o->GetCollisionObject() != nullptr;
    bodies += o->GetPhysicsId() != 0;
    EXPECT_FALSE(IsHud(o)) << Name(o);
  }
  for (Halvex::GameObject* o : background) {
    EXPECT_FALSE(IsHud(o));
    EXPECT_EQ(o->GetCollisionObject(), nullptr);
  }
  EXPECT_EQ(collisions, 67);
  EXPECT_EQ(bodies, 13);
  EXPECT_EQ(hudFlags, 6);
}

TEST_F(Level12BuildTest, SpotValuesAfterTheBuild) {
  Build();
  auto* music = Only<Halvex::Sound>(0, "levelbgm");
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_TRUE(music->GetLooping());
  EXPECT_EQ(music->GetVolume(), 0.0f);
  auto* selball = Only<Halvex::Text>(0, "selball");
  ASSERT_NE(selball, nullptr);
  EXPECT_EQ(std::string(selball->GetText().data(), selball->GetText().size()), "Ball: Red");
  // Built (and so numbered) in the order of the layer file.
  EXPECT_EQ(InBuildOrder(Objects(0)),
            (std::vector<std::string>{"fps", "reclaimtext", "soundtext", "selball", "shootSound", "fireSound",
                                      "iceSound", "elecSound", "rainSound", "walkSound", "deadSound", "levelbgm",
                                      "missileSound", "cursor", "sound"}));

  // Unlike level11's, the help text is a plain text.
  auto* help = Only<Halvex::Text>(1, "text0");
  ASSERT_NE(help, nullptr);
  EXPECT_STREQ(help->GetClassName(), "Halvex::Text");

  auto* ice = Only<Halvex::Sprite>(1, "ice");
  ASSERT_NE(ice, nullptr);
  EXPECT_EQ(ice->GetPosition(), Math::Vector2D(-548, -615));
  EXPECT_NE(ice->GetPhysicsId(), 0u);

  auto* wire = Only<Brenlow::Sparkwire1_1Class>(1, "sparkwire");
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(wire->GetCurrentAnimationIndex(), 1u);
  EXPECT_EQ(wire->GetFramesCount(1), 3u);
  EXPECT_TRUE(wire->IsPlaying());

  // The loose wire pairs with nothing of the walls: group 7 with {7} only.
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

  for (const char* name : {"door1", "door2"}) {
    auto* door = Only<Brenlow::DoorClass>(1, name);
    ASSERT_NE(door, nullptr) << name;
    EXPECT_EQ(door->GetCurrentAnimationIndex(), 0u) << name;
    EXPECT_FALSE(door->GetLoop()) << name;
  }

  // The blue lying ball is filed just before the player, the shot balls
  // just after it, then the other three lying balls.
  const std::vector<std::string> play = InBuildOrder(Objects(1));
  const auto first = std::find(play.begin(), play.end(), "blueball2");
  ASSERT_NE(first, play.end());
  EXPECT_EQ(std::vector<std::string>(first, first + 9),
            (std::vector<std::string>{"blueball2", "player", "yellowball", "redball", "greenball", "blueball",
                                      "yellowball2", "redball2", "greenball2"}));

  auto* player = Only<Halvex::Sprite>(1, "player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetPosition(), Math::Vector2D(-286, -58));
  EXPECT_TRUE(player->GetFlipHorizontal());
  EXPECT_NE(player->GetPhysicsId(), 0u);

  auto* hint = Only<Halvex::Sprite>(1, "sprite3");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->GetCurrentFrameIndex(), 2u);
  EXPECT_FALSE(hint->IsPlaying());
  auto* gcolor = Only<Halvex::Sprite>(1, "gcolor");
  ASSERT_NE(gcolor, nullptr);
  EXPECT_FALSE(gcolor->IsPlaying());

  int flipped = 0;
  for (Halvex::GameObject* o : Objects(1)) {
    auto* sprite = dynamic_cast<Halvex::Sprite*>(o);
    if (Name(o) == "spike" && sprite->GetFlipVertical()) {
      ++flipped;
      EXPECT_EQ(o->GetPosition().y, -15.0f);
    }
  }
  EXPECT_EQ(flipped, 2);
  auto* pause = Only<Halvex::Sprite>(1, "pausemenu");
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->GetOpacity(), 0.5f);
  EXPECT_EQ(pause->GetZOrder(), 10.0f);
}

TEST_F(Level12PlayTest, TheLayersKeepTheirObjectsAndThePlayLayerReadsItsGeneratedGeometry) {
  EXPECT_EQ(Held(Layer(0)).size(), 15u);
  // The 69 built objects less the 6 ball boxes, which leave on their first
  // update in the normal mode.
  EXPECT_EQ(Held(Layer(1)).size(), 63u);
  EXPECT_EQ(Held(Layer(2)).size(), 1u);
  EXPECT_EQ(Held(Layer(3)).size(), 1u);

  // As many segments as the generated file announces, plus slot 0: the
  // outline of the 14 wall blocks and four ledges under the stored blocks.
  const std::uint32_t announced = GameTest::AnnouncedSegments("level2_layer1.txt");
  EXPECT_EQ(announced, 56u);
  EXPECT_EQ(StaticSegments(1), announced + 1);
  EXPECT_EQ(StaticCircles(1), 1u);
  for (std::uint32_t k : {0u, 2u}) EXPECT_EQ(StaticSegments(k), 1u) << k;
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

  Core::SmartPtr<Brenlow::RainClass> rain = Brenlow::CloneOf(model);
  ASSERT_NE(rain.Get(), nullptr);
  const Math::Vector2D over(wire->GetPosition().x, wire->GetPosition().y + 70.0f);
  rain->SetOldPosition(over);
  rain->SetPosition(over);
  Layer(1)->AddGameObject(rain.Get(), false, nullptr);

  int frames = 0;
  while (wire->GetCurrentAnimationIndex() != 2 && frames < 10) {
    driver->Frame();
    ++frames;
  }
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
