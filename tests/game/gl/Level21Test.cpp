// Stage level21 built from its data files on the real engine: what its
// layers hold after the build, the order its static files are read in, what
// the first update leaves, its static geometry, its collision rules reached
// through the game at index 5 and a turret firing at the player.

// The checks every stage shares (actors, building twice, finish, death) are
// in StageChecksTest.cpp.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "game/brenlow_CollisionRules.h"
#include "game/brenlow_Framerate.h"
#include "game/brenlow_MissileClass.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_SmokeClass.h"
#include "game/brenlow_StageBuilder.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"
#include "tests/game/StageTestSupport.h"

namespace Brenlow {
const StageContent& StageContentLevel21();
}

namespace {
namespace level21_test {

using GameTest::Held;
using GameTest::IsHud;
using GameTest::Name;
using GameTest::Number;

constexpr std::uint32_t kLevel21 = 5;

// Records the order in which the stage's layers are filled and how many
// static segments each layer's collision layer holds right after: a layer's
// file is read as the last step of filling it.
class RecordingFactory : public Brenlow::MyLevelFactory {
public:
  std::vector<std::string> filled;

protected:
  void FillLayer(std::uint32_t index, std::uint32_t layer) override {
    Brenlow::MyLevelFactory::FillLayer(index, layer);
    const Collision2D::CollisionLayer* statics =
        Halvex::Game::GetInstance()->GetCollisionEngine()->GetLayer(layers[layer]->GetCollisionId());
    filled.push_back(std::to_string(index) + "/" + std::to_string(layer) + " objects=" +
                     std::to_string(Held(layers[layer]).size()) + " segments=" +
                     std::to_string(statics ? statics->GetLineSegmentsNumber() : 0));
  }
};

class Level21BuildTest : public GameTest::StageBuildTest {
protected:
  Level21BuildTest() : StageBuildTest(kLevel21) {}
};

class Level21PlayTest : public GameTest::StagePlayTest {
protected:
  Level21PlayTest() : StagePlayTest(kLevel21) {}
};

TEST_F(Level21BuildTest, LayersHoldTheStageObjectsByNameWithTheirCollisionBodiesAndHudFlags) {
  Build();
  const std::vector<Halvex::GameObject*> hud = Objects(0), play = Objects(1), background = Objects(2),
                                         camera = Objects(3);
  EXPECT_EQ(hud.size(), 15u);
  EXPECT_EQ(play.size(), 67u);
  EXPECT_EQ(background.size(), 1u);
  ASSERT_EQ(camera.size(), 1u);
  EXPECT_EQ(Name(camera[0]), "camera0");

  // Five boxes: the stage's tables hold row 29 and rows 38, 46, 47 and 48.
  GameTest::ExpectNameCounts(play, {{"spike", 6}, {"box", 5}, {"sprite1", 5}, {"sprite0", 3}, {"fire", 2},
                                    {"ice", 2}, {"skeleton", 2}, {"fall2", 2}, {"turretbase", 2}, {"turrettop", 2}});

  std::set<std::string> boxes;
  for (Halvex::GameObject* o : play) {
    if (Name(o) != "box") continue;
    auto* box = dynamic_cast<Halvex::Sprite*>(o);
    ASSERT_NE(box, nullptr);
    boxes.insert(std::to_string(box->GetCurrentAnimationIndex()) + " " + Number(o->GetPosition().x) + "," +
                 Number(o->GetPosition().y));
  }
  EXPECT_EQ(boxes, (std::set<std::string>{"0 -179,-210", "0 -898,-698", "0 1123,-518", "1 -265,-212",
                                          "3 -221,-211"}));

  std::multiset<std::string> bodies;
  int hudCollisions = 0, playCollisions = 0, hudFlags = 0;
  for (Halvex::GameObject* o : hud) {
    hudCollisions += o->GetCollisionObject() != nullptr;
    hudFlags += IsHud(o);
  }
  for (Halvex::GameObject* o : play) {
    playCollisions += o->GetCollisionObject() != nullptr;
    if (o->GetPhysicsId() != 0) bodies.insert(Name(o));
    EXPECT_FALSE(IsHud(o)) << Name(o);
  }
  for (Halvex::GameObject* o : background) {
    EXPECT_FALSE(IsHud(o));
    EXPECT_EQ(o->GetCollisionObject(), nullptr);
  }
  EXPECT_EQ(hudCollisions, 2);
  EXPECT_EQ(playCollisions, 62);  // every sprite: all but the 4 texts and the smoke
  EXPECT_EQ(hudFlags, 6);
  EXPECT_EQ(bodies, (std::multiset<std::string>{"ice", "ice", "fall2", "skeleton", "missile", "erase", "player",
                                                "redball", "yellowball", "blueball", "greenball"}));
}

TEST_F(Level21BuildTest, SpotValuesAfterTheBuild) {
  Build();
  auto* music = Only<Halvex::Sound>(0, "levelbgm");
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_TRUE(music->GetLooping());
  EXPECT_EQ(music->GetVolume(), 0.0f);
  int sounds = 0;
  for (Halvex::GameObject* o : Objects(0)) {
    auto* sound = dynamic_cast<Halvex::Sound*>(o);
    if (!sound) continue;
    ++sounds;
    if (sound == music) continue;
    EXPECT_FALSE(sound->IsPlaying()) << Name(o);
    EXPECT_EQ(sound->GetVolume(), Name(o) == "walkSound" ? 1.0f : 0.5f) << Name(o);
  }
  EXPECT_EQ(sounds, 9);
  EXPECT_NE(Only<Brenlow::Framerate>(0, "fps"), nullptr);
  auto* soundtext = Only<Halvex::Text>(0, "soundtext");
  ASSERT_NE(soundtext, nullptr);
  EXPECT_EQ(std::string(soundtext->GetText().data(), soundtext->GetText().size()), "-|||||+");
  auto* toggle = Only<Halvex::Sprite>(0, "sound");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->GetPosition(), Math::Vector2D(-6796, 2302));

  auto* text0 = Only<Halvex::Text>(1, "text0");
  ASSERT_NE(text0, nullptr);
  EXPECT_EQ(std::string(text0->GetText().data(), text0->GetText().size()),
            "    WASD TO MOVE\n LEFT CLICK TO SHOOT\nRIGHT CLICK TO RECLAIM\n  123 TO SELECT BALL");
  EXPECT_EQ(text0->GetPosition(), Math::Vector2D(607, -474));
  auto* pausetext = Only<Halvex::Text>(1, "pausetext");
  ASSERT_NE(pausetext, nullptr);
  EXPECT_EQ(pausetext->GetPosition(), Math::Vector2D(-1520, -5579));
  EXPECT_EQ(pausetext->GetZOrder(), 11.0f);

  auto* player = Only<Brenlow::PlayerClass>(1, "player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetPosition(), Math::Vector2D(-326, -149));
  EXPECT_TRUE(player->GetFlipHorizontal());
  EXPECT_EQ(player->GetZOrder(), 1.0f);

  auto* door = Only<Halvex::Sprite>(1, "door1");
  ASSERT_NE(door, nullptr);
  EXPECT_FALSE(door->GetLoop());
  EXPECT_EQ(door->GetZOrder(), -0.2f);
  auto* gcolor = Only<Halvex::Sprite>(1, "gcolor");
  ASSERT_NE(gcolor, nullptr);
  EXPECT_FALSE(gcolor->IsPlaying());
  auto* pause = Only<Halvex::Sprite>(1, "pausemenu");
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->GetOpacity(), 0.5f);
  EXPECT_EQ(pause->GetZOrder(), 10.0f);
  auto* smoke = Only<Brenlow::SmokeClass>(1, "smoke");
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->GetPosition(), Math::Vector2D(136, -861));
  EXPECT_EQ(smoke->GetZOrder(), -0.1f);

  // Two spikes hang upside down; the two fall2 blocks differ in collision
  // settings and body; each turret top stands exactly on a base.
  std::set<std::string> spikes, fall2, tops, bases;
  for (Halvex::GameObject* o : Objects(1)) {
    const std::string at = Number(o->GetPosition().x) + "," + Number(o->GetPosition().y);
    if (Name(o) == "spike") spikes.insert(at + " rot=" + Number(o->GetRotationAngle()));
    if (Name(o) == "fall2") {
      fall2.insert(at + " z=" + std::to_string(o->GetCollisionObject()->GetZCollision()) +
                   (o->GetPhysicsId() != 0 ? " body" : ""));
    }
    if (Name(o) == "turrettop") tops.insert(at);
    if (Name(o) == "turretbase") bases.insert(at);
  }
  EXPECT_EQ(spikes, (std::set<std::string>{"1616,-235 rot=0", "1728,-235 rot=0", "1840,-235 rot=0",
                                           "2144,-7 rot=180", "2256,-7 rot=180", "-260,-644 rot=0"}));
  EXPECT_EQ(fall2, (std::set<std::string>{"541,-611 z=0", "966,-598 z=5 body"}));
  EXPECT_EQ(tops, bases);
  EXPECT_EQ(tops, (std::set<std::string>{"221,-213", "1947,-114"}));
}

// The layers are filled 0 to 3, each reading its own level5 file last: only
// the play layer's holds geometry (slot 0 counts as a segment).
TEST_F(Level21BuildTest, TheStaticFilesAreReadInLayerOrderEachIntoItsLayer) {
  Core::SmartPtr<RecordingFactory> recording = new RecordingFactory();
  factory = recording;
  Build();
  const std::uint32_t play = GameTest::AnnouncedSegments("level5_layer1.txt") + 1;
  EXPECT_EQ(recording->filled, (std::vector<std::string>{"5/0 objects=15 segments=1",
                                                         "5/1 objects=67 segments=" + std::to_string(play),
                                                         "5/2 objects=1 segments=1", "5/3 objects=1 segments=1"}));
  const Brenlow::StageData& data = Brenlow::StageContentLevel21().Data();
  ASSERT_EQ(data.layers.size(), 4u);
  for (std::uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(data.layers[k].index, k);
    EXPECT_EQ(data.layers[k].collisionFile, "level5_layer" + std::to_string(k) + ".txt");
  }
}

TEST_F(Level21PlayTest, TheLayersKeepTheirObjectsAndThePlayLayerReadsItsGeneratedGeometry) {
  EXPECT_EQ(Held(Layer(0)).size(), 15u);
  // The 67 built objects less the 5 ball boxes, which leave on their first
  // update in the normal mode.
  EXPECT_EQ(Held(Layer(1)).size(), 62u);
  for (Halvex::GameObject* o : Held(Layer(1))) EXPECT_NE(o->GetName(), Core::String("box"));
  EXPECT_EQ(Held(Layer(2)).size(), 1u);
  EXPECT_EQ(Held(Layer(3)).size(), 1u);

  auto* music = dynamic_cast<Halvex::Sound*>(Find(0, "levelbgm"));
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FLOAT_EQ(music->GetVolume(), 0.2f);

  // The outline of the 11 wall blocks with 10 top faces, and the ledge under
  // the stored fall2 block.
  const std::uint32_t announced = GameTest::AnnouncedSegments("level5_layer1.txt");
  EXPECT_EQ(announced, 37u);
  EXPECT_EQ(StaticSegments(1), announced + 1);
  EXPECT_EQ(StaticCircles(1), 1u);
  for (std::uint32_t k : {0u, 2u, 3u}) EXPECT_EQ(StaticSegments(k), 1u) << k;
}

// The table sizes of the stage's rules, as its tables count them.
TEST(Level21RulesTest, TheTablesHoldTheStageRuleCounts) {
  const Brenlow::RuleTables& t = Brenlow::StageContentLevel21().Rules().Tables();
  EXPECT_EQ(t.friction.size(), 19u);
  EXPECT_EQ(t.restitution.size(), 41u);
  EXPECT_EQ(t.contacts.size(), 106u);
  EXPECT_EQ(t.geometryFriction.size(), 8u);
  EXPECT_EQ(t.geometryRestitution.size(), 10u);
  EXPECT_EQ(t.geometryVeto.size(), 7u);
}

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
