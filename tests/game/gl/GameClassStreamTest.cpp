// Every game class with gameplay fields brings them back from its own
// saved record: a ball its remaining life, a block its fall, the player its
// stocks and colour. Without them a loaded stage would not go on where it
// was saved (shot balls would hang in the air as idle prototypes). And
// every game class keeps the engine's rule for its whole record: a read
// that fails, at whatever byte the stream ends (the class's own fields
// included) or on a stream that had failed already, changes nothing.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

#include "core/Core_File.h"
#include "core/Core_Object.h"
#include "game/brenlow_BallClass.h"
#include "game/brenlow_BallClass2.h"
#include "game/brenlow_BossClass.h"
#include "game/brenlow_BoxClass.h"
#include "game/brenlow_CameraClass.h"
#include "game/brenlow_ClassList.h"
#include "game/brenlow_CursorClass.h"
#include "game/brenlow_DesClass.h"
#include "game/brenlow_DoorClass.h"
#include "game/brenlow_EraseClass.h"
#include "game/brenlow_ExplosionClass.h"
#include "game/brenlow_FallClass.h"
#include "game/brenlow_FireClass.h"
#include "game/brenlow_Framerate.h"
#include "game/brenlow_GcolorClass.h"
#include "game/brenlow_GunClass.h"
#include "game/brenlow_HelpClass.h"
#include "game/brenlow_IceClass.h"
#include "game/brenlow_LightningClass.h"
#include "game/brenlow_Menu.h"
#include "game/brenlow_MissileClass.h"
#include "game/brenlow_MissileExClass.h"
#include "game/brenlow_MouseWheel.h"
#include "game/brenlow_PickClass.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_RainClass.h"
#include "game/brenlow_SkeletonClass.h"
#include "game/brenlow_SmokeClass.h"
#include "game/brenlow_SoundClass.h"
#include "game/brenlow_WireClasses.h"
#include "game/brenlow_SpikeClass.h"
#include "game/brenlow_SwitchClasses.h"
#include "game/brenlow_TeleportClass.h"
#include "game/brenlow_TurretBaseClass.h"
#include "game/brenlow_TurretTopClass.h"
#include "halvex/Halvex_Game.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "tests/common/FailedReadSupport.h"
#include "tests/game/GameDriverSupport.h"

namespace {

using namespace Brenlow;

// Distinct values, none of them a field's starting 0.
void Fill(std::int32_t& field, int& next) { field = next++; }
void Fill(float& field, int& next) { field = static_cast<float>(next++) + 0.25f; }
template <std::size_t N>
void Fill(std::int32_t (&field)[N], int& next) {
  for (std::int32_t& f : field) f = next++;
}

void Show(std::string& out, std::int32_t field) { out += std::to_string(field) + " "; }
void Show(std::string& out, float field) { out += std::to_string(field) + " "; }
template <std::size_t N>
void Show(std::string& out, const std::int32_t (&field)[N]) {
  for (std::int32_t f : field) Show(out, f);
}

struct FieldsCase {
  const char* className;
  std::function<Core::SmartPtr<Core::Object>()> make;
  std::function<void(Core::Object&)> fill;
  std::function<std::string(Core::Object&)> show;
};

// One animation of one frame: a sprite's record must name an animation it
// has.
std::vector<Core::SmartPtr<Halvex::SpriteAnimation>> OneAnimation() {
  return {new Halvex::SpriteAnimation(Halvex::Game::GetDirectory() + "\\Resources\\Animations\\BACKGROUND.png", 1,
                                      1, {0.1f})};
}

// A sprite class with the fields the case lists; Class names it where the
// fields are declared in a base it shares with other classes.
template <typename Class = void, typename T, typename... M>
FieldsCase Fields(const char* className, M T::*... fields) {
  using Made = std::conditional_t<std::is_void_v<Class>, T, Class>;
  return {className, [] { return Core::SmartPtr<Core::Object>(new Made(OneAnimation())); },
          [=](Core::Object& o) {
            Made& t = dynamic_cast<Made&>(o);
            int next = 1;
            (Fill(t.*fields, next), ...);
          },
          [=](Core::Object& o) {
            Made& t = dynamic_cast<Made&>(o);
            std::string out;
            (Show(out, t.*fields), ...);
            return out;
          }};
}

class GameClassStreamTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    driver_ = std::make_unique<GameTest::GameDriver>(std::string(GameTest::kWindowedOptions),
                                                     &GameTest::MakeGameWithEmptyLevels);
    driver_->Frame();
  }
  void TearDown() override { driver_.reset(); }
  std::unique_ptr<GameTest::GameDriver> driver_;
};

TEST_F(GameClassStreamTest, GameplayFieldsComeBackFromTheSavedRecord) {
  const std::vector<FieldsCase> cases = {
      Fields("BallClass", &BallClass::lifeFrames),
      Fields("BallClass2", &BallClass2::shotHits),
      Fields("BossClass", &BossClass::lastPaused, &BossClass::growlTimer),
      Fields("DesClass", &DesClass::actCountdown, &DesClass::ballColor),
      Fields("DoorClass", &DoorClass::open),
      Fields("ExplosionClass", &ExplosionClass::lifeFrames),
      Fields("FallClass", &FallClass::landed, &FallClass::fallSpeed),
      Fields("FireClass", &FireClass::lastPaused),
      Fields("GunClass", &GunClass::facingLeft, &GunClass::shootRequest, &GunClass::lastPaused),
      Fields("IceClass", &IceClass::landed, &IceClass::fallSpeed, &IceClass::active, &IceClass::meltFrames,
             &IceClass::lastPaused, &IceClass::landGrace),
      Fields<LightningClass>("LightningClass", &LightningClass::lifeFrames, &LightningClass::lastPaused),
      Fields("MissileClass", &MissileClass::active),
      Fields("MissileExClass", &MissileExClass::age),
      Fields("PickClass", &PickClass::lifeFrames),
      Fields("PlayerClass", &PlayerClass::leftHeld, &PlayerClass::rightHeld, &PlayerClass::verticalVelocity,
             &PlayerClass::jumpHeld, &PlayerClass::jumpCooldown, &PlayerClass::selectedColor,
             &PlayerClass::shootCooldown, &PlayerClass::onGround, &PlayerClass::horizontalVelocity,
             &PlayerClass::ballStock, &PlayerClass::reclaimCooldown, &PlayerClass::moving, &PlayerClass::dead,
             &PlayerClass::developerMode, &PlayerClass::mouseCycle, &PlayerClass::gameMode,
             &PlayerClass::groundGrace, &PlayerClass::regenTimer, &PlayerClass::lastPaused, &PlayerClass::helpShown,
             &PlayerClass::walkSoundCooldown, &PlayerClass::deathSoundPlayed, &PlayerClass::deathFrames),
      Fields<RainClass>("RainClass", &RainClass::lifeFrames, &RainClass::lastPaused),
      Fields("SkeletonClass", &SkeletonClass::deathCountdown, &SkeletonClass::lastPaused),
      Fields("Sparkwire1_1Class", &Sparkwire1_1Class::lastPaused),
      Fields("Sparkwire1_2aClass", &Sparkwire1_2aClass::lastPaused),
      Fields("Sparkwire1_2bClass", &Sparkwire1_2bClass::lastPaused),
      Fields("Sparkwire2_2Class", &Sparkwire2_2Class::lastPaused),
      Fields("Sparkwire3_1Class", &Sparkwire3_1Class::lastPaused),
      Fields("SpikeClass", &SpikeClass::lastPaused),
      Fields("SwitchClass", &SwitchClass::releaseCountdown),
      Fields("Switch2Class", &Switch2Class::releaseCountdown),
      Fields("Switch3Class", &Switch3Class::releaseCountdown),
      Fields("Switch4Class", &Switch4Class::releaseCountdown),
      Fields("TeleportClass", &TeleportClass::exitCountdown, &TeleportClass::lastPaused),
      Fields("TurretBaseClass", &TurretBaseClass::dyingFrames),
      Fields("TurretTopClass", &TurretTopClass::dyingFrames, &TurretTopClass::fireCooldown),
      // The smoke's countdown is its own: a stopped trail counts on to its
      // removal.
      {"SmokeClass",
       [] {
         Core::SmartPtr<SmokeClass> smoke = new SmokeClass(
             Halvex::Game::GetDirectory() + "\\Resources\\ParticleSystems\\smoke.png", 4, 8.0f, {0, 0});
         smoke->SetEmitter(new Halvex::PointEmitter());
         return Core::SmartPtr<Core::Object>(smoke.Get());
       },
       [](Core::Object& o) { dynamic_cast<SmokeClass&>(o).Stop(); },
       [](Core::Object& o) { return std::to_string(dynamic_cast<SmokeClass&>(o).GetCountdown()); }},
  };
  for (const FieldsCase& c : cases) {
    SCOPED_TRACE(c.className);
    Core::SmartPtr<Core::Object> object = c.make();
    ASSERT_TRUE(object);
    const std::string fresh = c.show(*object);
    c.fill(*object);
    const std::string filled = c.show(*object);
    ASSERT_NE(filled, fresh);
    Core::MemoryFile out;
    out.WriteObject(object.Get());
    Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
    Core::SmartPtr<Core::Object> loaded = in.ReadObject();
    ASSERT_FALSE(in.Failed());
    ASSERT_TRUE(loaded);
    EXPECT_STREQ(loaded->GetClassName(), c.className);
    EXPECT_EQ(in.Remaining(), 0u) << "the record is read whole";
    EXPECT_EQ(c.show(*loaded), filled);

    // The same record one byte short is refused, and the object it was
    // read into keeps every field it had: the saved-game reader drops such
    // a record, and nothing read from it may linger.
    Core::MemoryFile body;
    object->Save(body);
    Core::SmartPtr<Core::Object> other = c.make();
    const std::string before = c.show(*other);
    Core::MemoryFile cut(body.Bytes().data(), static_cast<std::uint32_t>(body.Bytes().size() - 1));
    other->Load(cut);
    EXPECT_TRUE(cut.Failed());
    EXPECT_EQ(c.show(*other), before) << "a record cut short changed the fields";
  }
}

// The stage goes on after a load without the player's start, so the loaded
// player must bring its own wheel hook, or the wheel would stop changing
// the ball colour.
TEST_F(GameClassStreamTest, LoadedPlayerListensToTheWheel) {
  Core::SmartPtr<Core::Object> player(new PlayerClass(OneAnimation()));
  Core::MemoryFile out;
  out.WriteObject(player.Get());
  Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
  Core::SmartPtr<Core::Object> loaded = in.ReadObject();
  ASSERT_TRUE(loaded);
  auto& p = dynamic_cast<PlayerClass&>(*loaded);
  ASSERT_NE(p.wheelHook, nullptr);
  EXPECT_TRUE(p.wheelHook->IsInstalled());
}

// ---- A failed read changes nothing ------------------------------------------------------

namespace game_class_failed_read {

using HalvexTest::RecordOf;

// Two objects of one class in different states, variant 0 and variant 1:
// their engine parts differ (name, place) and so do their own fields, so
// that a read failing in the class's fields shows whether the engine part
// was applied before it.
using ClassReader = HalvexTest::VariantReader;

template <class Class>
Core::SmartPtr<Core::Object> Varied(Class* made, int variant) {
  Core::SmartPtr<Class> object(made);
  object->SetName(variant ? "moved" : "still");
  object->SetPosition(variant ? 40.0f : 1.0f, variant ? -12.0f : 2.0f);
  if constexpr (requires { object->SavedFields(); }) {
    int next = variant ? 101 : 1;
    std::apply([&next](auto&... fields) { (Fill(fields, next), ...); }, object->SavedFields());
  }
  return Core::SmartPtr<Core::Object>(object.Get());
}

// A one-frame animation of the smallest picture: every cut past the
// animation list reads it again.
std::vector<Core::SmartPtr<Halvex::SpriteAnimation>> SmallAnimation() {
  return {new Halvex::SpriteAnimation(Halvex::Game::GetDirectory() + "\\Resources\\Animations\\WHITE.png", 1, 1,
                                      {0.1f})};
}

Core::String MenuFont() { return Halvex::Game::GetDirectory() + "\\Resources\\Fonts\\MenuFont\\MenuFont"; }

template <class Class>
ClassReader SpriteReader(const char* name) {
  return {name, [](int v) { return Varied(new Class(SmallAnimation()), v); }};
}

template <class Class>
ClassReader TextReader(const char* name) {
  return {name, [](int v) { return Varied(new Class(v ? "other words" : "words", MenuFont()), v); }};
}

// Every game object class of the class list; the screens, which are
// levels, read as the engine's level does.
const std::vector<ClassReader>& ClassReaders() {
#define GAME_CLASS_SPRITE_READER(Class) SpriteReader<Class>(#Class),
#define GAME_CLASS_TEXT_READER(Class) TextReader<Class>(#Class),
  static const std::vector<ClassReader> readers = {
      BRENLOW_SPRITE_CLASSES(GAME_CLASS_SPRITE_READER) BRENLOW_TEXT_CLASSES(GAME_CLASS_TEXT_READER)
      // The smoke's countdown starts with its stop.
      {"SmokeClass",
       [](int v) {
         auto* smoke = new SmokeClass(Halvex::Game::GetDirectory() + "\\Resources\\ParticleSystems\\smoke.png", 4,
                                      8.0f, {0, 0});
         smoke->SetEmitter(new Halvex::PointEmitter());
         if (v) smoke->Stop();
         return Varied(smoke, v);
       }},
      {"CameraClass", [](int v) { return Varied(new CameraClass(v ? 60.0f : 45.0f), v); }},
      TextReader<Menu>("Menu"),
  };
#undef GAME_CLASS_SPRITE_READER
#undef GAME_CLASS_TEXT_READER
  return readers;
}

class GameClassFailedReadTest : public GameClassStreamTest, public ::testing::WithParamInterface<ClassReader> {};

// The other variant's record, cut at every byte, read into the object.
TEST_P(GameClassFailedReadTest, ARecordCutAnywhereLeavesTheObjectAsItWas) {
  HalvexTest::ExpectEveryCutLeavesTheObjectAsItWas(GetParam());
  if (HasFatalFailure()) return;
  // The whole record still reads, and brings the other variant's state.
  Core::SmartPtr<Core::Object> target = GetParam().make(0);
  const std::vector<std::uint8_t> incoming = RecordOf(*GetParam().make(1));
  Core::MemoryFile whole(incoming.data(), static_cast<std::uint32_t>(incoming.size()));
  target->Load(whole);
  EXPECT_FALSE(whole.Failed());
  EXPECT_EQ(whole.Remaining(), 0u);
  EXPECT_EQ(RecordOf(*target), incoming);
}

TEST_P(GameClassFailedReadTest, AStreamThatHadFailedAlreadyIsNotRead) {
  HalvexTest::ExpectAFailedStreamIsNotRead(GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryClass, GameClassFailedReadTest, ::testing::ValuesIn(ClassReaders()),
                         [](const ::testing::TestParamInfo<ClassReader>& info) { return info.param.name; });

}  // namespace game_class_failed_read

}  // namespace
