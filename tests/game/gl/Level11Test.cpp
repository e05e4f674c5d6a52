// Stage level11 built from its data files on the real engine: what its
// layers hold after the build, what the first update leaves, its static
// geometry and its collision rules reached through the game at index 1.

// The checks every stage shares (actors, building twice, finish, death) are
// in StageChecksTest.cpp.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/brenlow_DoorClass.h"
#include "game/brenlow_HelpClass.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"
#include "tests/game/StageTestSupport.h"

namespace {
namespace level11_test {

using GameTest::Describe;
using GameTest::Held;
using GameTest::IsHud;
using GameTest::Name;
using GameTest::Number;

constexpr std::uint32_t kLevel11 = 1;

class Level11BuildTest : public GameTest::StageBuildTest {
protected:
  Level11BuildTest() : StageBuildTest(kLevel11) {}
};

class Level11PlayTest : public GameTest::StagePlayTest {
protected:
  Level11PlayTest() : StagePlayTest(kLevel11) {}
};

TEST_F(Level11BuildTest, LayersHoldTheStageObjectsByNameWithTheirCollisionBodiesAndHudFlags) {
  Build();
  const std::vector<Halvex::GameObject*> hud = Held(factory->layers[0]), play = Held(factory->layers[1]),
                                         background = Held(factory->layers[2]), camera = Held(factory->layers[3]);
  EXPECT_EQ(hud.size(), 15u);
  EXPECT_EQ(play.size(), 72u);
  EXPECT_EQ(background.size(), 1u);
  ASSERT_EQ(camera.size(), 1u);
  EXPECT_EQ(Name(camera[0]), "camera0");

  GameTest::ExpectNameCounts(play, {{"spike", 12}, {"box", 7}, {"ice", 4}, {"sprite0", 6}, {"sprite1", 3},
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
  EXPECT_EQ(boxes, (std::set<std::string>{"0 -898,-698", "0 -77,-208", "0 1420,-115", "0 2354,-202", "1 403,-109",
                                          "1 455,-108", "1 2402,-202"}));

  int hudCollisions = 0, playCollisions = 0, bodies = 0, hudFlags = 0;
  for (Halvex::GameObject* o : hud) {
    hudCollisions += o->GetCollisionObject() != nullptr;
    hudFlags += IsHud(o);
  }
  for (Halvex::GameObject* o : play) {
    playCollisions += o->GetCollisionObject() != nullptr;
    bodies += o->GetPhysicsId() != 0;
    EXPECT_FALSE(IsHud(o)) << Name(o);
  }
  for (Halvex::GameObject* o : background) {
    EXPECT_FALSE(IsHud(o));
    EXPECT_EQ(o->GetCollisionObject(), nullptr);
  }
  EXPECT_EQ(hudCollisions, 2);
  EXPECT_EQ(playCollisions, 68);
  EXPECT_EQ(bodies, 15);
  EXPECT_EQ(hudFlags, 6);
}

TEST_F(Level11BuildTest, SpotValuesAfterTheBuild) {
  Build();
  auto* music = Only<Halvex::Sound>(0, "levelbgm");
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_TRUE(music->GetLooping());
  EXPECT_EQ(music->GetVolume(), 0.0f);
  auto* shoot = Only<Halvex::Sound>(0, "shootSound");
  ASSERT_NE(shoot, nullptr);
  EXPECT_FALSE(shoot->IsPlaying());

  EXPECT_NE(Only<Brenlow::HelpClass>(1, "text0"), nullptr);
  auto* selball = Only<Halvex::Text>(0, "selball");
  ASSERT_NE(selball, nullptr);
  EXPECT_EQ(std::string(selball->GetText().data(), selball->GetText().size()), "Ball: Red");

  auto* player = Only<Halvex::Sprite>(1, "player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetPosition(), Math::Vector2D(-199, -172));
  EXPECT_TRUE(player->GetFlipHorizontal());
  EXPECT_EQ(player->GetZOrder(), 1.0f);
  EXPECT_NE(player->GetPhysicsId(), 0u);

  auto* hint = Only<Halvex::Sprite>(1, "sprite3");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->GetCurrentFrameIndex(), 1u);
  EXPECT_FALSE(hint->IsPlaying());
  auto* gcolor = Only<Halvex::Sprite>(1, "gcolor");
  ASSERT_NE(gcolor, nullptr);
  EXPECT_FALSE(gcolor->IsPlaying());
  auto* door = Only<Halvex::Sprite>(1, "door1");
  ASSERT_NE(door, nullptr);
  EXPECT_FALSE(door->GetLoop());

  int flipped = 0;
  for (Halvex::GameObject* o : Held(factory->layers[1])) {
    auto* sprite = dynamic_cast<Halvex::Sprite*>(o);
    if (Name(o) == "spike" && sprite->GetFlipVertical()) {
      ++flipped;
      EXPECT_EQ(o->GetPosition().y, -82.5f);
    }
  }
  EXPECT_EQ(flipped, 4);
  auto* pause = Only<Halvex::Sprite>(1, "pausemenu");
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->GetOpacity(), 0.5f);
  EXPECT_EQ(pause->GetZOrder(), 10.0f);
}

TEST_F(Level11PlayTest, TheLayersKeepTheirObjectsAndThePlayLayerReadsItsGeneratedGeometry) {
  EXPECT_EQ(Held(Layer(0)).size(), 15u);
  // The 72 built objects less the 7 ball boxes, which leave on their first
  // update in the normal mode (they only give balls in the challenge modes).
  EXPECT_EQ(Held(Layer(1)).size(), 65u);
  for (Halvex::GameObject* o : Held(Layer(1))) EXPECT_NE(o->GetName(), Core::String("box"));
  EXPECT_EQ(Held(Layer(2)).size(), 1u);
  EXPECT_EQ(Held(Layer(3)).size(), 1u);

  // As many segments as the generated file announces, plus slot 0.
  const std::uint32_t announced = GameTest::AnnouncedSegments("level1_layer1.txt");
  EXPECT_EQ(announced, 40u);
  EXPECT_EQ(StaticSegments(1), announced + 1);
  EXPECT_EQ(StaticCircles(1), 1u);
  for (std::uint32_t k : {0u, 2u}) EXPECT_EQ(StaticSegments(k), 1u) << k;
}

// An ice block held on "switch1" asks "door1" open; the door's machine
// turns that into its opening animation once it has been closed half a
// second. Taken off, the switch lets go of the door five frames later.
TEST_F(Level11PlayTest, IceOnTheSwitchOpensTheDoorUntilItIsTakenOff) {
  Halvex::GameObject* plate = Find(1, "switch1");
  auto* ice = Find(1, "ice");
  auto* door = dynamic_cast<Brenlow::DoorClass*>(Find(1, "door1"));
  ASSERT_NE(plate, nullptr);
  ASSERT_NE(ice, nullptr);
  ASSERT_NE(door, nullptr);
  ASSERT_EQ(door->open, 0);
  const Math::Vector2D away = ice->GetPosition();

  int frames = 0;
  while (door->open == 0 && frames < 10) {
    ice->SetPosition(plate->GetPosition());
    driver->Frame();
    ++frames;
  }
  ASSERT_EQ(door->open, 1) << "the switch never saw the ice";
  for (int k = 0; k < 29; ++k) {
    ice->SetPosition(plate->GetPosition());
    driver->Frame();
  }
  EXPECT_EQ(door->GetCurrentAnimationIndex(), 1u);
  EXPECT_TRUE(door->IsPlaying());

  int released = 0;
  while (door->open == 1 && released < 20) {
    ice->SetPosition(away);
    driver->Frame();
    ++released;
  }
  EXPECT_EQ(door->open, 0);
  EXPECT_EQ(released, 5 + frames - 1) << "the switch saw the ice after " << frames << " frame(s)";
}

}  // namespace level11_test
}  // namespace
