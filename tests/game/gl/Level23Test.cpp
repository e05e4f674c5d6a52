// Stage level23's own on the real engine: the order and places its game
// classes rely on, its smoke template and its mechanisms in play. What
// every stage is checked for (its layers' objects, geometry, rules, finish
// and death) is in StageChecksTest.cpp.

#include <gtest/gtest.h>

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
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Sprite.h"
#include "tests/game/StageTestSupport.h"

namespace {
namespace level23_test {

using GameTest::Held;
using GameTest::InBuildOrder;
using GameTest::Name;
using GameTest::Number;

std::string Place(Halvex::GameObject* o) { return Number(o->GetPosition().x) + "," + Number(o->GetPosition().y); }

std::string Scale(Halvex::GameObject* o) { return Number(o->GetScaleX()) + "," + Number(o->GetScaleY()); }

using Level23BuildTest = GameTest::StageBuildAt<7>;

class Level23PlayTest : public GameTest::StagePlayAt<7> {
protected:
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
