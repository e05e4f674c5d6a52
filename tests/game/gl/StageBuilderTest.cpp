// The fixture stage built on the real engine in a running game: laid out as
// stage 1-1 by a level factory of its own, then filled by the fixture's
// generated layer builders. Every object lands in its layer with its row's
// settings, and a rebuild gives the same objects.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_StageBuilder.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"
#include "tests/game/GameDriverSupport.h"

namespace Brenlow {
BRENLOW_STAGE_CONTENT(Fixture)
}  // namespace Brenlow

namespace {

// Each test owns a game, a factory and at most one built level. BuildFixture does the building and
// can be called repeatedly within one test, because it releases the previous level first.
class StageBuilderTest : public ::testing::Test {
protected:
  void SetUp() override {
    // A skip returns from SetUp with all three members still empty, and GoogleTest runs TearDown
    // all the same, so the teardown has to cope with null members.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    driver = std::make_unique<GameTest::GameDriver>(std::string(GameTest::kWindowedOptions),
                                                    &GameTest::MakeGameWithEmptyLevels);
    driver->Frame();
    factory = new GameTest::EmptyStagesFactory();
  }
  void TearDown() override {
    // The level and the factory are let go while the driver, and the game it runs, still exist.
    // Keep the driver last.
    ReleaseLevel();
    factory.Reset();
    driver.reset();
  }
  void ReleaseLevel() {
    // The level is null before the first build and after a skip, so the call is guarded. Resetting
    // the pointer afterwards makes a second call do nothing.
    if (level) level->ReleaseResources();
    level.Reset();
  }

  static std::string Number(float v) {
    char buf[32];
    // %g keeps six significant digits and drops trailing zeros, so 1.0f gives "1" and -0.1f gives
    // "-0.1" despite the float's rounding error. The longest result fits well inside 32 bytes.
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
  }

  // One object's observable settings, one line.
  static std::string Describe(Halvex::GameObject* o) {
    std::string s = std::string(o->GetClassName()) + " " + std::string(o->GetName().data(), o->GetName().size());
    s += " z=" + Number(o->GetZOrder()) + " opacity=" + Number(o->GetOpacity());
    // The first matching base class decides which settings are added, so derived classes are
    // covered too: CursorClass is described as a sprite, HelpClass as a text. An object of none of
    // these kinds keeps just the common part.
    if (auto* sprite = dynamic_cast<Halvex::Sprite*>(o)) {
      s += " actor=" + std::to_string(sprite->GetCollisionActorIndex());
      s += " anims=" + std::to_string(sprite->GetAnimationsCount());
      s += " anim=" + std::to_string(sprite->GetCurrentAnimationIndex());
      s += " frame=" + std::to_string(sprite->GetCurrentFrameIndex());
      s += sprite->IsPlaying() ? " playing" : " stopped";
      // Playing or stopped is written either way, but loop, fliph, hud, collision and body appear
      // only when they hold. A missing word in an expected line is therefore a check as well.
      s += sprite->GetLoop() ? " loop" : "";
      s += sprite->GetFlipHorizontal() ? " fliph" : "";
      s += sprite->IsHUDObject() ? " hud" : "";
      if (auto* c = o->GetCollisionObject()) s += " collision z=" + std::to_string(c->GetZCollision());
      s += o->GetPhysicsId() != 0 ? " body" : "";
    } else if (auto* text = dynamic_cast<Halvex::Text*>(o)) {
      // The text goes in unescaped, so line breaks inside it, as in text0, stay in the string.
      s += " text=" + std::string(text->GetText().data(), text->GetText().size());
      s += text->IsHUDObject() ? " hud" : "";
    } else if (auto* sound = dynamic_cast<Halvex::Sound*>(o)) {
      s += " volume=" + Number(sound->GetVolume());
      s += sound->GetLooping() ? " looping" : "";
    } else if (auto* particles = dynamic_cast<Halvex::ParticleSystem*>(o)) {
      s += " rate=" + Number(particles->GetEmissionRateMaximum());
    }
    return s;
  }

  std::vector<std::string> BuildFixture() {
    ReleaseLevel();
    // The arrow matters: this calls the factory's own Reset, while factory.Reset() in TearDown
    // empties the smart pointer.
    factory->Reset();
    level = factory->CreateLevel(1);  // stage 1-1's layout, left empty
    Brenlow::BuildFixtureLayer0(*factory);
    Brenlow::BuildFixtureLayer1(*factory);
    Brenlow::BuildFixtureLayer2(*factory);
    Brenlow::BuildFixtureLayer3(*factory);
    std::vector<std::string> all;
    for (std::uint32_t k = 0; k < 4; ++k) {
      std::vector<Halvex::GameObject*> held;
      factory->layers[k]->GetHeldObjects(held);
      all.push_back("layer " + std::to_string(k) + ": " + std::to_string(held.size()));
    }
    // The held counts and the kept list check different things: the layers hold 8+9+1+1 = 19
    // objects, but 18 are described, as the camera is counted in layer 3 and has no line of its
    // own. With the four count lines that makes 22 strings.
    for (auto* o : factory->GetKept()) all.push_back(Describe(o));
    return all;
  }

  // Members are destroyed in reverse order of declaration, so the driver declared first also
  // outlives the other two there.
  std::unique_ptr<GameTest::GameDriver> driver;
  Core::SmartPtr<Brenlow::MyLevelFactory> factory;
  Core::SmartPtr<Halvex::Level> level;
};

TEST_F(StageBuilderTest, FixtureBuildsOnTheEngineTheSameEachTime) {
  const std::vector<std::string> first = BuildFixture();
  // The order of the lines is part of the check. The skeleton and pausemenu entries are each two
  // adjacent literals joined into one string; a comma between the halves would add an element.
  EXPECT_EQ(first, (std::vector<std::string>{
                       "layer 0: 8",
                       "layer 1: 9",
                       "layer 2: 1",
                       "layer 3: 1",  // the camera only
                       "Halvex::Text selball z=0 opacity=1 text=Ball: Red hud",
                       "Framerate fps z=0 opacity=1 text=FPS Counter hud",
                       "Halvex::Text soundtext z=0 opacity=1 text=-|||||+ hud",
                       "Halvex::Sound shootSound z=0 opacity=1 volume=0.5",
                       "Halvex::Sound levelbgm z=0 opacity=1 volume=0 looping",
                       "Halvex::Sound missileSound z=0 opacity=1 volume=0.5",
                       "CursorClass cursor z=0 opacity=1 actor=2 anims=1 anim=0 frame=0 playing loop hud collision z=0",
                       "SoundClass sound z=0 opacity=1 actor=1 anims=2 anim=0 frame=0 playing loop hud collision z=0",
                       "HelpClass text0 z=0 opacity=1 text=       WASD  to move\n    Leftclick to shoot",
                       "Halvex::Text pausetext z=11 opacity=1 text=== GAME PAUSED ==\n\n      Help",
                       "Halvex::Sprite sprite1 z=0 opacity=1 actor=5 anims=1 anim=0 frame=0 playing loop collision z=0",
                       "Halvex::Sprite sprite3 z=0 opacity=1 actor=21 anims=1 anim=0 frame=1 stopped collision z=0",
                       "IceClass ice z=0 opacity=1 actor=4 anims=2 anim=0 frame=0 playing loop collision z=0 body",
                       "PlayerClass player z=0 opacity=1 actor=25 anims=4 anim=0 frame=0 playing loop collision z=1 body",
                       "SkeletonClass skeleton z=0 opacity=1 actor=20 anims=2 anim=1 frame=0 playing loop fliph "
                       "collision z=0",
                       "Halvex::Sprite pausemenu z=10 opacity=0.5 actor=5 anims=1 anim=0 frame=0 playing loop "
                       "collision z=0",
                       "SmokeClass smoke z=-0.1 opacity=1 rate=20",
                       "Halvex::Sprite background z=0 opacity=1 actor=32 anims=1 anim=0 frame=0 playing loop",
                   }));
  // The second build runs in the same game after the first level is released. Describe writes no
  // addresses, so new objects with equal settings compare equal; positions are not compared
  // either.
  EXPECT_EQ(BuildFixture(), first);
}

}  // namespace
