// Stage level23 built from its data files on the real engine: what its
// layers hold after the build, the order and places its game classes rely
// on, its static geometry, its collision rules reached through the game at
// index 7 and its mechanisms in play.

// The checks every stage shares (actors, building twice, finish, death) are
// in StageChecksTest.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_DoorClass.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_SmokeClass.h"
#include "game/brenlow_SpikeClass.h"
#include "game/brenlow_TurretBaseClass.h"
#include "game/brenlow_TurretTopClass.h"
#include "halvex/Halvex_Game.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"
#include "tests/game/StageTestSupport.h"

namespace {
namespace level23_test {

using GameTest::Held;
using GameTest::IsHud;
using GameTest::Name;
using GameTest::Number;

constexpr std::uint32_t kLevel23 = 7;

std::string Place(Halvex::GameObject* o) { return Number(o->GetPosition().x) + "," + Number(o->GetPosition().y); }

std::string Scale(Halvex::GameObject* o) { return Number(o->GetScaleX()) + "," + Number(o->GetScaleY()); }

std::string Text(Halvex::Text* text) { return std::string(text->GetText().data(), text->GetText().size()); }

// The objects of a layer in the order they were built (object ids count up
// with every construction).
std::vector<Halvex::GameObject*> InBuildOrder(std::vector<Halvex::GameObject*> objects) {
  std::sort(objects.begin(), objects.end(),
            [](Halvex::GameObject* a, Halvex::GameObject* b) { return a->GetID() < b->GetID(); });
  return objects;
}

class Level23BuildTest : public GameTest::StageBuildTest {
protected:
  Level23BuildTest() : StageBuildTest(kLevel23) {}
};

class Level23PlayTest : public GameTest::StagePlayTest {
protected:
  Level23PlayTest() : StagePlayTest(kLevel23) {}

  // Every object of that name on the play layer, in build order.
  std::vector<Halvex::GameObject*> All(const char* name) {
    std::vector<Halvex::GameObject*> found;
    for (Halvex::GameObject* o : InBuildOrder(Held(Layer(1)))) {
      if (Name(o) == name) found.push_back(o);
    }
    return found;
  }
  // Falling blocks keep their x; the set-up's updates may have moved y.
  Halvex::GameObject* AtX(const char* name, float x) {
    for (Halvex::GameObject* o : All(name)) {
      if (o->GetPosition().x == x) return o;
    }
    return nullptr;
  }
  Halvex::GameObject* At(const char* name, float x, float y) {
    for (Halvex::GameObject* o : All(name)) {
      if (o->GetPosition() == Math::Vector2D(x, y)) return o;
    }
    return nullptr;
  }
};

TEST_F(Level23BuildTest, LayersHoldTheStageObjectsByNameClassAndBody) {
  Build();
  const std::vector<Halvex::GameObject*> hud = Objects(0), play = Objects(1), background = Objects(2),
                                         camera = Objects(3);
  EXPECT_EQ(hud.size(), 15u);
  EXPECT_EQ(play.size(), 124u);
  EXPECT_EQ(background.size(), 1u);
  ASSERT_EQ(camera.size(), 1u);
  EXPECT_EQ(Name(camera[0]), "camera0");

  GameTest::ExpectNameCounts(play, {{"spike", 23},
                                    {"sprite1", 22},
                                    {"box", 7},
                                    {"turretbase", 7},
                                    {"turrettop", 7},
                                    {"skeleton", 7},
                                    {"sprite0", 6},
                                    {"ice", 2},
                                    {"sparkwire", 2},
                                    {"fall1", 2},
                                    {"fall2", 3}});
  GameTest::ExpectNameCounts(hud, {});

  int movingSpikes = 0, workingTops = 0, hudCollisions = 0, playCollisions = 0, hudFlags = 0;
  std::map<std::string, int> bodies;
  for (Halvex::GameObject* o : play) {
    movingSpikes += Name(o) == "spike" && dynamic_cast<Brenlow::SpikeClass*>(o) != nullptr;
    workingTops += Name(o) == "turrettop" && dynamic_cast<Brenlow::TurretTopClass*>(o) != nullptr;
    playCollisions += o->GetCollisionObject() != nullptr;
    if (o->GetPhysicsId() != 0) ++bodies[Name(o)];
    EXPECT_FALSE(IsHud(o)) << Name(o);
  }
  for (Halvex::GameObject* o : hud) {
    hudCollisions += o->GetCollisionObject() != nullptr;
    hudFlags += IsHud(o);
  }
  EXPECT_EQ(movingSpikes, 13);
  EXPECT_EQ(workingTops, 5);
  // Every play-layer sprite has a collision object: 124 less four texts and
  // the smoke.
  EXPECT_EQ(playCollisions, 119);
  EXPECT_EQ(hudCollisions, 2);
  EXPECT_EQ(hudFlags, 6);
  EXPECT_EQ(bodies, (std::map<std::string, int>{{"ice", 2},
                                                {"fall1", 1},
                                                {"fall2", 2},
                                                {"skeleton", 6},
                                                {"missile", 1},
                                                {"erase", 1},
                                                {"player", 1},
                                                {"redball", 1},
                                                {"yellowball", 1},
                                                {"blueball", 1},
                                                {"greenball", 1}}));
  ASSERT_EQ(background.size(), 1u);
  EXPECT_EQ(background[0]->GetCollisionObject(), nullptr);
  EXPECT_EQ(dynamic_cast<Halvex::Sprite*>(background[0])->GetCollisionActorIndex(), 32);
}

// What the game classes find by name and place: templates first under their
// names, each turret top on its base, and the play layer's depth order.
TEST_F(Level23BuildTest, TemplatesComeFirstTopsStandOnTheirBasesAndDepthNeverFalls) {
  Build();
  const std::vector<Halvex::GameObject*> built = InBuildOrder(Objects(1));
  ASSERT_EQ(built.size(), 124u);
  EXPECT_EQ(Name(built[0]), "text0");
  EXPECT_EQ(Name(built[123]), "smoke");
  for (std::size_t call = 5; call < 123; ++call) {
    EXPECT_LE(built[call - 1]->GetZOrder(), built[call]->GetZOrder())
        << "call " << call << " " << Name(built[call - 1]) << " before " << Name(built[call]);
  }

  // The layer's lists by name keep filing order: lookups find the 1 x 1 ice
  // template (call 21) before the placed block (call 22).
  std::vector<Halvex::GameObject*> ices;
  for (Halvex::GameObject* o : Objects(1)) {
    if (Name(o) == "ice") ices.push_back(o);
  }
  ASSERT_EQ(ices.size(), 2u);
  EXPECT_EQ(Place(ices[0]), "-548,-615");
  EXPECT_EQ(Scale(ices[0]), "1,1");
  EXPECT_EQ(Place(ices[1]), "3490,179");
  EXPECT_EQ(Scale(ices[1]), "1.8,0.95");
  EXPECT_LT(ices[0]->GetID(), ices[1]->GetID());

  // Every top at exactly its base's place; the two plain tops on the two
  // turned bases.
  std::multiset<std::string> bases, tops;
  std::set<std::string> plainTops;
  for (Halvex::GameObject* o : built) {
    if (Name(o) == "turretbase") bases.insert(Place(o) + " rot=" + Number(o->GetRotationAngle()));
    if (Name(o) != "turrettop") continue;
    tops.insert(Place(o));
    if (!dynamic_cast<Brenlow::TurretTopClass*>(o)) plainTops.insert(Place(o) + " rot=" + Number(o->GetRotationAngle()));
  }
  std::multiset<std::string> basePlaces;
  for (const std::string& b : bases) basePlaces.insert(b.substr(0, b.find(' ')));
  EXPECT_EQ(tops, basePlaces);
  EXPECT_EQ(bases.count("4102,-129 rot=180"), 1u);
  EXPECT_EQ(bases.count("4368,-125 rot=180"), 1u);
  EXPECT_EQ(plainTops, (std::set<std::string>{"4102,-129 rot=180", "4368,-125 rot=0"}));
}

TEST_F(Level23BuildTest, SpotValuesAfterTheBuild) {
  Build();
  auto* music = Only<Halvex::Sound>(0, "levelbgm");
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_TRUE(music->GetLooping());
  EXPECT_EQ(music->GetVolume(), 0.0f);
  auto* rain = Only<Halvex::Sound>(0, "rainSound");
  ASSERT_NE(rain, nullptr);
  EXPECT_FALSE(rain->GetLooping());
  EXPECT_FALSE(rain->IsPlaying());
  auto* soundtext = Only<Halvex::Text>(0, "soundtext");
  ASSERT_NE(soundtext, nullptr);
  EXPECT_EQ(Text(soundtext), "-|||||+");

  // The messages: plain texts, out of view, spelled as the stage has them.
  auto* help = Only<Halvex::Text>(1, "text0");
  ASSERT_NE(help, nullptr);
  EXPECT_STREQ(help->GetClassName(), "Halvex::Text");
  EXPECT_EQ(Text(help), "    WASD TO MOVE\n LEFT CLICK TO SHOOT\nRIGHT CLICK TO RECLAIM\n  123 TO SELECT BALL");
  EXPECT_EQ(Place(help), "607,-474");
  auto* win = Only<Halvex::Text>(1, "wintext");
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(Text(win), "   Stage clear!!!\nGoing to next stage..");
  auto* pausetext = Only<Halvex::Text>(1, "pausetext");
  ASSERT_NE(pausetext, nullptr);
  EXPECT_EQ(Place(pausetext), "-1520,-5579");
  EXPECT_EQ(pausetext->GetZOrder(), 11.0f);

  auto* player = Only<Halvex::Sprite>(1, "player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(Place(player), "-309,125");
  EXPECT_TRUE(player->GetFlipHorizontal());
  EXPECT_EQ(player->GetCollisionObject()->GetZCollision(), 0u);

  // The live wire: turned and shrunk, three looks.
  Halvex::Sprite* wire = nullptr;
  for (Halvex::GameObject* o : Objects(1)) {
    if (Name(o) == "sparkwire" && std::string(o->GetClassName()) == "Sparkwire2_2Class") {
      wire = dynamic_cast<Halvex::Sprite*>(o);
    }
  }
  ASSERT_NE(wire, nullptr);
  EXPECT_EQ(Place(wire), "2283,-166");
  EXPECT_EQ(wire->GetRotationAngle(), 90.0f);
  EXPECT_EQ(Scale(wire), "0.8,0.8");
  EXPECT_EQ(wire->GetAnimationsCount(), 3u);

  for (const char* doorName : {"door1", "door4"}) {
    auto* door = Only<Halvex::Sprite>(1, doorName);
    ASSERT_NE(door, nullptr);
    EXPECT_FALSE(door->GetLoop()) << doorName;
  }
  // The yellow box of call 58, among the row of three.
  std::set<std::string> boxes;
  for (Halvex::GameObject* o : Objects(1)) {
    if (Name(o) == "box") boxes.insert(std::to_string(dynamic_cast<Halvex::Sprite*>(o)->GetCurrentAnimationIndex()) + " " + Place(o));
  }
  EXPECT_EQ(boxes, (std::set<std::string>{"3 -204,63", "0 -162,64", "0 -898,-698", "0 1123,-518", "1 -248,62",
                                          "0 1658,-220", "1 1572,-222"}));

  // Moving spikes: four hang upside down, two start on animation 0.
  int turned = 0, startUp = 0;
  for (Halvex::GameObject* o : Objects(1)) {
    auto* spike = dynamic_cast<Brenlow::SpikeClass*>(o);
    if (!spike) continue;
    turned += spike->GetRotationAngle() == 180.0f;
    startUp += spike->GetCurrentAnimationIndex() == 0;
    EXPECT_EQ(spike->GetZOrder(), -1.5f);
  }
  EXPECT_EQ(turned, 4);
  EXPECT_EQ(startUp, 2);

  auto* pause = Only<Halvex::Sprite>(1, "pausemenu");
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->GetOpacity(), 0.5f);
  EXPECT_EQ(Scale(pause), "40,30");
  EXPECT_EQ(Place(pause), "-1091,-1149");
}

// The smoke template is the particle recipe's, with the stage's picture.
TEST_F(Level23BuildTest, TheSmokeTemplateIsBuiltByTheParticleRecipe) {
  Build();
  auto* smoke = Only<Brenlow::SmokeClass>(1, "smoke");
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(Place(smoke), "136,-861");
  EXPECT_EQ(smoke->GetZOrder(), -0.1f);
  const Core::String picture = smoke->GetPictureName();
  EXPECT_NE(std::string(picture.data(), picture.size()).find("smoke1.png"), std::string::npos);
  EXPECT_EQ(smoke->GetParticleCount(), 100u);
  EXPECT_EQ(smoke->GetSize(), 256.0f);
  EXPECT_EQ(smoke->GetGravity(), Math::Vector2D(0, 0));
  EXPECT_EQ(smoke->GetEmissionRateMinimum(), 20.0f);
  EXPECT_EQ(smoke->GetEmissionRateMaximum(), 20.0f);
  EXPECT_EQ(smoke->GetParticleLifeTimeMinimum(), 0.4f);
  EXPECT_EQ(smoke->GetParticleSpeedMaximum(), 16.0f);
  EXPECT_EQ(smoke->GetSrcBlendFactor(), 6u);
  EXPECT_EQ(smoke->GetDstBlendFactor(), 7u);
  EXPECT_TRUE(smoke->GetRecycleParticles());
  EXPECT_FALSE(smoke->GetUseLocalCoordinates());
  EXPECT_EQ(smoke->GetParticleEndingColor(1).a, 0.0f);
  EXPECT_EQ(smoke->GetCollisionObject(), nullptr);
  auto* emitter = dynamic_cast<Halvex::PointEmitter*>(smoke->GetEmitter());
  ASSERT_NE(emitter, nullptr);
  EXPECT_EQ(emitter->GetPosition(), Math::Vector2D(0, 0));
  EXPECT_EQ(emitter->GetMinimumAngle(), 0.0f);
  EXPECT_EQ(emitter->GetMaximumAngle(), 360.0f);
}

TEST_F(Level23PlayTest, TheLayersKeepTheirObjectsAndThePlayLayerReadsItsGeneratedGeometry) {
  EXPECT_EQ(Held(Layer(0)).size(), 15u);
  // The seven ball boxes leave on their first update in the normal mode.
  EXPECT_EQ(Held(Layer(1)).size(), 124u - 7u);
  EXPECT_TRUE(All("box").empty());
  EXPECT_EQ(Held(Layer(2)).size(), 1u);
  EXPECT_EQ(Held(Layer(3)).size(), 1u);

  const std::uint32_t announced = GameTest::AnnouncedSegments("level7_layer1.txt");
  EXPECT_EQ(announced, 81u);
  EXPECT_EQ(StaticSegments(1), announced + 1);  // slot 0 counts too
  EXPECT_EQ(StaticCircles(1), 1u);
  for (std::uint32_t k : {0u, 2u}) EXPECT_EQ(StaticSegments(k), 1u) << k;
}

// The first update swaps every moving spike's animation: the eleven built
// lowered rise while the two built raised sink.
TEST_F(Level23PlayTest, TheMovingSpikesStartOutOfStep) {
  int rising = 0, sinking = 0;
  for (Halvex::GameObject* o : All("spike")) {
    auto* spike = dynamic_cast<Brenlow::SpikeClass*>(o);
    if (!spike) continue;
    rising += spike->GetCurrentAnimationIndex() == 0;
    sinking += spike->GetCurrentAnimationIndex() == 1;
  }
  EXPECT_EQ(rising, 11);
  EXPECT_EQ(sinking, 2);
}

// Blocks with a body fall until they rest (the one over "door4" on the
// door, the stored one on its ledge below the floor); those without one
// stay where they were built.
TEST_F(Level23PlayTest, FallingBlocksComeToRestAndBodilessOnesStay) {
  Halvex::GameObject* overDoor = AtX("fall1", 2922);
  Halvex::GameObject* stored = AtX("fall2", 966);
  ASSERT_NE(overDoor, nullptr);
  ASSERT_NE(stored, nullptr);
  const std::vector<Halvex::GameObject*> still = {At("fall1", 407, -578), At("fall", 237, -567),
                                                  At("fall2", 541, -611)};
  for (Halvex::GameObject* o : still) ASSERT_NE(o, nullptr);

  driver->Frames(240);
  const Math::Vector2D doorRest = overDoor->GetPosition(), ledgeRest = stored->GetPosition();
  driver->Frames(30);
  EXPECT_EQ(overDoor->GetPosition(), doorRest);
  EXPECT_EQ(stored->GetPosition(), ledgeRest);
  EXPECT_EQ(doorRest.x, 2922.0f);
  EXPECT_LT(doorRest.y, 558.0f);
  EXPECT_GT(doorRest.y, 209.0f) << "fell through door4";
  EXPECT_EQ(ledgeRest.x, 966.0f);
  // The ledge runs at y -652 and the block's bottom is 52 below its centre.
  EXPECT_NEAR(ledgeRest.y, -600.0f, 6.0f);
  EXPECT_EQ(Place(still[0]), "407,-578");
  EXPECT_EQ(Place(still[1]), "237,-567");
  EXPECT_EQ(Place(still[2]), "541,-611");
}

// The player lands on the block under its start and stays there; six
// skeletons pace, the one stored below the floor has no body and stays.
TEST_F(Level23PlayTest, ThePlayerLandsAndTheSkeletonsPace) {
  const std::vector<Halvex::GameObject*> skeletons = All("skeleton");
  ASSERT_EQ(skeletons.size(), 7u);
  std::vector<float> startX;
  for (Halvex::GameObject* o : skeletons) startX.push_back(o->GetPosition().x);

  driver->Frames(90);
  Halvex::GameObject* player = All("player").at(0);
  const Math::Vector2D landed = player->GetPosition();
  driver->Frames(10);
  EXPECT_EQ(player->GetPosition(), landed);
  // On the top face at y 35 of the block at (-204, -125).
  EXPECT_GT(landed.y, 35.0f);
  EXPECT_LT(landed.y, 125.0f);
  EXPECT_EQ(landed.x, -309.0f);

  ASSERT_EQ(All("skeleton").size(), 7u);
  for (std::size_t k = 0; k < skeletons.size(); ++k) {
    if (skeletons[k]->GetPhysicsId() == 0) {
      EXPECT_EQ(Place(skeletons[k]), "-923,-813");
    } else {
      EXPECT_NE(skeletons[k]->GetPosition().x, startX[k]) << "skeleton " << k << " at " << Place(skeletons[k]);
    }
  }
}

// Lightning then rain on the live wire turns it to its third look and opens
// "door4" for good.
TEST_F(Level23PlayTest, LightningThenRainOnTheWireOpensDoorFour) {
  Halvex::GameObject* wire = nullptr;
  for (Halvex::GameObject* o : All("sparkwire")) {
    if (std::string(o->GetClassName()) == "Sparkwire2_2Class") wire = o;
  }
  auto* door = dynamic_cast<Brenlow::DoorClass*>(All("door4").at(0));
  Halvex::GameObject* lightning = All("lightning").at(0);
  Halvex::GameObject* rain = All("rain").at(0);
  ASSERT_NE(wire, nullptr);
  ASSERT_NE(door, nullptr);
  auto* wireSprite = dynamic_cast<Halvex::Sprite*>(wire);
  const Math::Vector2D rainHome = rain->GetPosition(), lightningHome = lightning->GetPosition();

  // Rain first changes nothing.
  GameTest::PlaceWithoutSweep(*rain, wire->GetPosition());
  driver->Frames(5);
  EXPECT_EQ(wireSprite->GetCurrentAnimationIndex(), 0u);
  GameTest::PlaceWithoutSweep(*rain, rainHome);
  driver->Frames(2);

  int frames = 0;
  GameTest::PlaceWithoutSweep(*lightning, wire->GetPosition());
  while (wireSprite->GetCurrentAnimationIndex() == 0 && frames < 10) {
    driver->Frame();
    ++frames;
  }
  ASSERT_EQ(wireSprite->GetCurrentAnimationIndex(), 1u) << "the wire never saw the lightning";
  GameTest::PlaceWithoutSweep(*lightning, lightningHome);
  EXPECT_EQ(door->open, 0);

  frames = 0;
  GameTest::PlaceWithoutSweep(*rain, wire->GetPosition());
  while (wireSprite->GetCurrentAnimationIndex() == 1 && frames < 10) {
    driver->Frame();
    ++frames;
  }
  ASSERT_EQ(wireSprite->GetCurrentAnimationIndex(), 2u) << "the wire never saw the rain";
  EXPECT_EQ(door->open, 1);
  GameTest::PlaceWithoutSweep(*rain, rainHome);
  driver->Frames(40);
  EXPECT_EQ(door->GetCurrentAnimationIndex(), 1u);
  EXPECT_EQ(door->open, 1);
  EXPECT_EQ(wireSprite->GetCurrentAnimationIndex(), 2u);
}

// A base hit by lightning fades its own top; on the turned bases the
// "turrettop" is a plain sprite, which the base must leave alone.
TEST_F(Level23PlayTest, AHitBaseFadesItsTopButLeavesAPlainSpriteTopAlone) {
  Halvex::GameObject* lightning = All("lightning").at(0);
  auto* base = dynamic_cast<Brenlow::TurretBaseClass*>(At("turretbase", 4102, -129));
  Halvex::GameObject* plainTop = At("turrettop", 4102, -129);
  ASSERT_NE(base, nullptr);
  ASSERT_NE(plainTop, nullptr);
  ASSERT_EQ(dynamic_cast<Brenlow::TurretTopClass*>(plainTop), nullptr);

  // Set down beside the base, then moved onto it: a base only sees what
  // comes to it.
  const Math::Vector2D lightningHome = lightning->GetPosition();
  GameTest::PlaceWithoutSweep(*lightning, base->GetPosition() + Math::Vector2D(0, -150));
  lightning->SetPosition(base->GetPosition());
  int frames = 0;
  while (base->dyingFrames == 0 && frames < 10) {
    driver->Frame();
    ++frames;
  }
  ASSERT_NE(base->dyingFrames, 0) << "the base never saw the lightning";
  GameTest::PlaceWithoutSweep(*lightning, lightningHome);
  driver->Frames(70);
  EXPECT_EQ(At("turretbase", 4102, -129), nullptr) << "the base outlived its fade";
  ASSERT_EQ(At("turrettop", 4102, -129), plainTop);
  EXPECT_EQ(plainTop->GetOpacity(), 1.0f);

}

}  // namespace level23_test
}  // namespace
