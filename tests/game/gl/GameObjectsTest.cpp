// The game's classes in a running game: all 43 made by name and cloned as
// themselves, each clone with state machines of its own, the stage camera following the player, the cursor sprite on
// the pointer, and the stage music following the sound switch.

#include <gtest/gtest.h>

#include <cstdlib>

#include "game/brenlow_CameraClass.h"
#include "game/brenlow_CursorClass.h"
#include "game/brenlow_DoorClass.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_GameClasses.h"
#include "game/brenlow_GunClass.h"
#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_SkeletonClass.h"
#include "game/brenlow_SpikeClass.h"
#include "gui/Gui_HUD.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Sound.h"
#include "input/Input_KeyCodes.h"
#include "tests/game/GameDriverSupport.h"

namespace {

// A clone of a class with state machines drives machines of its own, whose
// callbacks act on the clone: a machine shared with the original, or one
// still owned by it, would move the original when the clone's state changes.
template <class T, class... Machine>
void ExpectMachinesOfItsOwn(const char* name, Machine T::*... machines) {
  SCOPED_TRACE(name);
  // The clone is taken from a freshly made object, and made keeps it alive while copy, a plain
  // pointer to the same object, is used below.
  Core::SmartPtr<T> original = new T();
  Core::SmartPtr<Core::Object> made(original->Clone());
  auto* copy = dynamic_cast<T*>(made.Get());
  ASSERT_NE(copy, nullptr);
  // A generic lambda, so machines of different types go through the same checks. An ASSERT inside
  // it returns from the lambda only: a null machine is reported and the fold below still goes on
  // to the next one.
  const auto expect = [&](const auto& ofOriginal, const auto& ofCopy) {
    ASSERT_TRUE(ofOriginal);
    ASSERT_TRUE(ofCopy);
    // Separate machines are not enough, since a copied machine could still point back at the
    // original. So each owner is checked too, and the clone's machine must stand in the same state
    // as the one it was cloned from.
    EXPECT_NE(ofCopy.Get(), ofOriginal.Get());
    EXPECT_EQ(ofOriginal->GetOwner(), original.Get());
    EXPECT_EQ(ofCopy->GetOwner(), copy);
    EXPECT_EQ(ofCopy->GetCurrent(), ofOriginal->GetCurrent());
  };
  (expect(original.Get()->*machines, copy->*machines), ...);
}

class GameObjectsTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }
};

TEST_F(GameObjectsTest, All43ClassesAreMadeByNameAndCloneAsThemselves) {
  GameTest::GameDriver driver;
  driver.Frame();
  const char* const names[] = {
      "BallClass", "BallClass2", "BossClass", "BoxClass", "CursorClass", "DesClass", "DoorClass",
      "EraseClass", "ExplosionClass", "FallClass", "FireClass", "GcolorClass", "GunClass", "IceClass",
      "LightningClass", "MissileClass", "MissileExClass", "PickClass", "PlayerClass", "RainClass",
      "SkeletonClass", "SoundClass", "Sparkwire1_1Class", "Sparkwire1_2aClass", "Sparkwire1_2bClass",
      "Sparkwire2_2Class", "Sparkwire3_1Class", "SpikeClass", "Switch2Class", "Switch3Class", "Switch4Class",
      "SwitchClass", "TeleportClass", "TurretBaseClass", "TurretTopClass", "CameraClass", "Framerate",
      "HelpClass", "Menu", "CreditsClass", "IntroClass", "WinClass", "SmokeClass"};
  // Ties the list to the class count: if kGameClassCount changes and no name is added or removed
  // here, the test no longer compiles.
  static_assert(sizeof(names) / sizeof(names[0]) == Brenlow::kGameClassCount);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    Core::SmartPtr<Core::Object> object = Core::CreateObject(name);
    ASSERT_TRUE(object);
    EXPECT_STREQ(object->GetClassName(), name);
    // Only game objects are cloned. The screens are levels, so the cast gives null for them and
    // they are checked for their name alone.
    if (dynamic_cast<Halvex::GameObject*>(object.Get())) {
      Core::SmartPtr<Core::Object> copy = object->Clone();
      ASSERT_TRUE(copy);
      EXPECT_STREQ(copy->GetClassName(), name);
    }
    if (auto* object2 = dynamic_cast<Halvex::GameObject*>(object.Get())) object2->ReleaseResources();
  }
  // Cast without a check because the loop above has already asserted that a CameraClass can be
  // made by name. This one shows that a camera made that way has a field of view of 45.
  Core::SmartPtr<Core::Object> camera = Core::CreateObject("CameraClass");
  EXPECT_FLOAT_EQ(static_cast<Brenlow::CameraClass*>(camera.Get())->GetFOV(), 45.0f);
  static_cast<Brenlow::CameraClass*>(camera.Get())->ReleaseResources();
}

TEST_F(GameObjectsTest, AClonesStateMachinesAreItsOwn) {
  GameTest::GameDriver driver;
  driver.Frame();
  // Each call compares only the machines whose member pointers it is given, so a machine added to
  // one of these classes is covered only once it is listed here.
  ExpectMachinesOfItsOwn("DoorClass", &Brenlow::DoorClass::anim);
  ExpectMachinesOfItsOwn("SkeletonClass", &Brenlow::SkeletonClass::enemy);
  ExpectMachinesOfItsOwn("SpikeClass", &Brenlow::SpikeClass::moveSM);
  ExpectMachinesOfItsOwn("GunClass", &Brenlow::GunClass::flipMachine, &Brenlow::GunClass::shootMachine);
  ExpectMachinesOfItsOwn("PlayerClass", &Brenlow::PlayerClass::animateMachine, &Brenlow::PlayerClass::flipMachine);
}

TEST_F(GameObjectsTest, TheStageCameraCopiesThePlayersXAlsoWhilePaused) {
  GameTest::GameDriver driver(std::string(GameTest::kWindowedOptions), &GameTest::MakeGameWithEmptyStages);
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  // A frame runs after the level change before anything on the stage is looked up, here and in the
  // tests below.
  game.GoToLevel(1);
  driver.Frame();
  auto* camera = Brenlow::FindObject<Brenlow::CameraClass>("camera0");
  ASSERT_NE(camera, nullptr);
  driver.Frame();
  EXPECT_EQ(camera->GetPosition(), Math::Vector2D(0, 0));  // no player: it stays
  auto* player = new Brenlow::PlayerClass();
  player->SetName("player");
  player->SetPosition(300.0f, 120.0f);
  game.GetCurrentLevel()->GetLayer(1)->AddGameObject(player);
  driver.Frame();
  // Only x is followed: the player stands at (300, 120) and the camera goes to (300, 0).
  EXPECT_EQ(camera->GetPosition(), Math::Vector2D(300, 0));
  // The pause is set before the player moves, so the camera can reach x = -250 only by following
  // during the pause.
  game.paused = 1;
  player->SetPosition(-250.0f, 40.0f);
  driver.Frame();
  EXPECT_EQ(camera->GetPosition(), Math::Vector2D(-250, 0));
  // Screens have the engine's plain camera.
  game.GoToLevel(0);
  driver.Frame();
  // Both cameras carry the name camera0, so the two lookups tell them apart by type: on the screen
  // the name gives no CameraClass but does give a Halvex::Camera.
  EXPECT_EQ(Brenlow::FindObject<Brenlow::CameraClass>("camera0"), nullptr);
  EXPECT_NE(Brenlow::FindObject<Halvex::Camera>("camera0"), nullptr);
}

TEST_F(GameObjectsTest, TheCursorStandsOnThePointerAndHidesTheGuiCursor) {
  GameTest::GameDriver driver(std::string(GameTest::kWindowedOptions), &GameTest::MakeGameWithEmptyStages);
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  game.GoToLevel(1);
  driver.Frame();
  // Checked before the sprite is added, so that the hidden cursor below can be put down to the
  // sprite.
  ASSERT_TRUE(GUI::HUD::GetInstance()->IsCursorVisible());
  auto* cursor = new Brenlow::CursorClass();
  cursor->SetName("cursor");
  game.GetCurrentLevel()->GetLayer(0)->AddGameObject(cursor);
  driver.PointerAt(0, 0);  // the lower-left pixel
  driver.Frame();
  EXPECT_FALSE(GUI::HUD::GetInstance()->IsCursorVisible());
  // The sprite's place is the pointer's pixel less half of the 1024 by 768 window: 0 - 512 = -512
  // and 0 - 384 = -384.
  EXPECT_EQ(cursor->GetPosition(), Math::Vector2D(-512, -384));
  driver.PointerAt(512, 384);
  driver.Frame();
  EXPECT_EQ(cursor->GetPosition(), Math::Vector2D(0, 0));
  driver.PointerAt(1023, 767);
  driver.Frame();
  // The last pixel gives 1023 - 512 = 511 and 767 - 384 = 383, one less than half the window,
  // because pixel (512, 384) is the one that maps to the origin.
  EXPECT_EQ(cursor->GetPosition(), Math::Vector2D(511, 383));
}

TEST_F(GameObjectsTest, TheMusicFollowsTheSoundSwitch) {
  GameTest::GameDriver driver(std::string(GameTest::kWindowedOptions), &GameTest::MakeGameWithEmptyStages);
  Brenlow::MyGame& game = driver.Game();
  driver.FirstUpdate();
  game.GoToLevel(1);
  driver.Frame();
  auto* music = new Halvex::Sound(Halvex::Game::GetDirectory() + "\\Resources\\Sounds\\Rain_Loop04.wav", 0, 1.0f, 1, 0.0f, 0);
  music->SetName("levelbgm");
  game.GetCurrentLevel()->GetLayer(1)->AddGameObject(music);
  driver.Frame();
  // The test sets no volume after making the sound, and 0.2 is not among the constructor's
  // arguments, so the value has to come from the running game.
  EXPECT_FLOAT_EQ(music->GetVolume(), 0.2f);
  driver.Press(Input::EngineKey::kMultiply);
  driver.Frame();
  EXPECT_EQ(game.soundOff, 1);
  EXPECT_FLOAT_EQ(music->GetVolume(), 0.0f);
  // The first key is let go before the other is pressed, so the next frame sees only the key that
  // turns the sound back on. The music must then return to 0.2, the level it had before.
  driver.Release(Input::EngineKey::kMultiply);
  driver.Press(Input::EngineKey::kAdd);
  driver.Frame();
  EXPECT_FLOAT_EQ(music->GetVolume(), 0.2f);
}

}  // namespace
