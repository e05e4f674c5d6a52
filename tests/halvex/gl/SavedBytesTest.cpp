// The bytes of saved games and replays against files recorded by an
// earlier build: a stage holding an object of every registered class, saved
// after a few frames, a replay of it with keys and the mouse, and the record
// of every registered class on its own. A change that alters what any class
// writes (or reads back) breaks old saves and replays; it shows here first.
//
// HALVEX_RECORD_SAVED_BYTES=1 rewrites the fixtures in the source tree
// instead of comparing (only for a format change made on purpose).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_HvxRect.h"
#include "core/Core_File.h"
#include "core/Core_Random.h"
#include "core/Core_Time.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Circle.h"
#include "halvex/particles/Halvex_CircleEmitter.h"
#include "halvex/particles/Halvex_DiskEmitter.h"
#include "halvex/particles/Halvex_FilledRectangleEmitter.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_JukeBox.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_LevelFactory.h"
#include "halvex/Halvex_Line.h"
#include "halvex/particles/Halvex_LineEmitter.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/particles/Halvex_ParticleSystemBase.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/particles/Halvex_RectangleEmitter.h"
#include "halvex/Halvex_Registrations.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Halvex_Text.h"
#include "halvex/Halvex_Viewport.h"
#include "physics2d/Physics2D_MassProperties.h"
#include "tests/engine/LeavesTestSupport.h"
#include "tests/halvex/gl/GlGameSupport.h"
#include "tests/halvex/BoxActorSupport.h"
#include "tests/halvex/gl/SavedLevelSupport.h"
#include "tests/input/FakeInputSourceSupport.h"

#ifndef HALVEX_SAVED_BYTES_DIR
#error "HALVEX_SAVED_BYTES_DIR names the folder of the recorded files"
#endif

namespace {
namespace saved_bytes_test {

using Core::SmartPtr;

// The virtual-key code of D.
constexpr int kKeyD = 0x44;

double fakeNow = 0.0;
double FakeClock() { return fakeNow; }

using HalvexTest::NewBoxActor;

// Paths relative to the working folder, which the fixture makes the game's,
// so that no temporary folder's name reaches the bytes.
Core::String Resource(const char* rest) { return Halvex::Game::GetDirectory() + rest; }

Halvex::ParticleSystem* NewSystem(Halvex::ParticleEmitter* emitter, float x) {
  auto* system = new Halvex::ParticleSystem(Resource("\\Resources\\ParticleSystems\\SPARK.png"), 6, 8.0f,
                                            Math::Vector2D(0, -30));
  system->SetEmitter(emitter);
  system->SetPosition(x, 20);
  return system;
}

// The stage: a player sprite with a collision object and a body, a hat
// mounted on it, a camera with a viewport, a text, shapes, a particle system
// per emitter kind, a bare particle system, a sound and a JukeBox.
class Factory : public Halvex::LevelFactory {
public:
  std::uint32_t GetLevelsCount() override { return 1; }
  Halvex::Level* CreateLevel(std::uint32_t) override {
    Halvex::Game* game = Halvex::Game::GetInstance();
    game->AddCollisionAssets(NewBoxActor());
    auto* level = new Halvex::Level();
    level->SetName("stage");
    auto* layer = new Halvex::Layer(0.0f);
    layer->SetCollisionProperties(Math::Vector2D(-400, -400), 800, 800, 50);
    level->AddLayer(layer);
    auto* camera = new Halvex::Camera();
    camera->SetName("camera");
    layer->AddGameObject(camera);
    auto* viewport = new Halvex::Viewport(0, 0, 160, 120);
    viewport->SetCamera(camera);
    level->AddViewport(viewport);
    auto* player = HalvexTest::AddPlayerWithHat(layer);
    player->SetVelocity(Math::Vector2D(30, 10));
    auto* text = new Halvex::Text("Play", Halvex::Text::FontPath("MenuFont"));
    text->SetPosition(-20, 30);
    layer->AddGameObject(text);
    layer->AddGameObject(new Halvex::Circle(12.0f));
    layer->AddGameObject(new Halvex::Line(Math::Vector2D(-5, -5), Math::Vector2D(40, 15)));
    layer->AddGameObject(NewSystem(new Halvex::PointEmitter(Math::Vector2D(), 10, 80), -60));
    layer->AddGameObject(NewSystem(new Halvex::LineEmitter(Math::Vector2D(-5, 0), Math::Vector2D(5, 2)), -40));
    layer->AddGameObject(NewSystem(new Halvex::CircleEmitter(Math::Vector2D(1, 2), 6), -20));
    layer->AddGameObject(NewSystem(new Halvex::DiskEmitter(Math::Vector2D(-1, 2), 7), 0));
    layer->AddGameObject(NewSystem(new Halvex::RectangleEmitter(-3, -4, 8, 6), 20));
    layer->AddGameObject(NewSystem(new Halvex::FilledRectangleEmitter(-2, -3, 9, 5), 40));
    layer->AddGameObject(
        new Halvex::ParticleSystemBase(Resource("\\Resources\\ParticleSystems\\SPARK.png"), 4, 8.0f));
    layer->AddGameObject(new Halvex::Sound());
    level->SetJukeBox(new Halvex::JukeBox());
    return level;
  }
  void Reset() override {}
  bool GetLevelIndex(const Core::String&, std::uint32_t&) override { return false; }
};

using TestGame = HalvexTest::SmallGame;

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Recording() { return std::getenv("HALVEX_RECORD_SAVED_BYTES") != nullptr; }

// Compares with the recorded file, or records it.
void ExpectRecorded(const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const std::string path = std::string(HALVEX_SAVED_BYTES_DIR) + "/" + name;
  if (Recording()) {
    LeavesTest::WriteBytes(path, bytes);
    return;
  }
  const std::vector<std::uint8_t> recorded = ReadBytes(path);
  ASSERT_FALSE(recorded.empty()) << path << " is missing";
  EXPECT_EQ(bytes.size(), recorded.size()) << name;
  if (bytes != recorded) {
    std::size_t at = 0;
    while (at < bytes.size() && at < recorded.size() && bytes[at] == recorded[at]) ++at;
    ADD_FAILURE() << name << ": the bytes differ from the recorded ones first at offset " << at;
  }
}

class SavedBytesTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) {
      if (std::getenv("CI")) FAIL() << "no display";
      GTEST_SKIP() << "no display";
    }
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(folder_.Path());
    ASSERT_TRUE(HalvexTest::WriteGameResources("."));
    Halvex::Game::SetDirectoryForTesting(".");
    fakeNow = 1000.0;
    Core::SetClock(&FakeClock);
    Core::SeedRand(1);
    Halvex::GameObject::ResetIDCounter();
    Halvex::SetOneWayCollision(false);
    input_.cursorX = 140;
    input_.cursorY = 90;
  }
  void TearDown() override {
    game_.Reset();
    factory_.Reset();
    Core::SetClock(nullptr);
    Halvex::Game::SetDirectoryForTesting("");
    if (!oldCwd_.empty()) std::filesystem::current_path(oldCwd_);
  }

  void Start() {
    factory_ = new Factory();
    game_ = new TestGame(factory_.Get());
    Frame();  // builds the stage
    Frame();
  }
  void Frame() {
    fakeNow += 16.0;
    game_->RunFrame();
  }

  InputTest::FakeInputSource input_;
  LeavesTest::TempFolder folder_;
  std::filesystem::path oldCwd_;
  SmartPtr<Factory> factory_;
  SmartPtr<TestGame> game_;
};

TEST_F(SavedBytesTest, AStageOfEveryClassSavesAndReplaysTheRecordedBytes) {
  Start();
  for (int i = 0; i < 10; ++i) Frame();
  ASSERT_TRUE(game_->Save("stage"));
  Frame();
  ASSERT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kDone);
  const std::vector<std::uint8_t> saved = ReadBytes("Saves/stage");
  ASSERT_GT(saved.size(), 1000u);
  // A whole saved game is kept to be loaded below (the one kept was made in
  // another folder, by the format before), and its parts are held to their
  // bytes class by class.
  if (Recording()) LeavesTest::WriteBytes(std::string(HALVEX_SAVED_BYTES_DIR) + "/stage_gameSaved", saved);

  // A recording with a key, a click and mouse moves in it.
  ASSERT_TRUE(game_->ReplayRecordingStart("run"));
  for (int i = 0; i < 24; ++i) {
    input_.down[kKeyD] = i >= 3 && i < 12 ? 1 : 0;
    input_.buttons = i >= 8 && i < 10 ? static_cast<std::uint32_t>(PAL::kMouseLeft) : 0u;
    input_.down[1] = input_.buttons ? 1 : 0;
    input_.cursorX = 140 + i;
    input_.cursorY = 90 + i / 2;
    Frame();
  }
  input_.ReleaseAll();
  input_.buttons = 0;
  game_->ReplayRecordingStop();
  Frame();
  if (Recording()) {
    LeavesTest::WriteBytes(std::string(HALVEX_SAVED_BYTES_DIR) + "/run_gameSaved", ReadBytes("Saves/run_gameSaved"));
  }
  ExpectRecorded("run_replayData", ReadBytes("Saves/run_replayData"));

  // The recorded save loads (its bytes saving again the same is what the
  // class records below check, record by record).
  if (Recording()) return;
  LeavesTest::WriteBytes("Saves/recorded", ReadBytes(std::string(HALVEX_SAVED_BYTES_DIR) + "/stage_gameSaved"));
  ASSERT_TRUE(game_->Load("recorded"));
  Frame();
  ASSERT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kDone);
  Frame();  // a load restarts the frame clock: this frame has no duration
  ASSERT_NE(game_->GetCurrentLevel(), nullptr);
  EXPECT_EQ(game_->GetCurrentLevel()->GetName(), "stage");

  // The recorded replay plays through to its end.
  LeavesTest::WriteBytes("Saves/old_gameSaved", ReadBytes(std::string(HALVEX_SAVED_BYTES_DIR) + "/run_gameSaved"));
  LeavesTest::WriteBytes("Saves/old_replayData", ReadBytes(std::string(HALVEX_SAVED_BYTES_DIR) + "/run_replayData"));
  ASSERT_TRUE(game_->ReplayStart("old"));
  Frame();
  EXPECT_TRUE(game_->IsReplaying());
  for (int i = 0; i < 30 && game_->IsReplaying(); ++i) Frame();
  EXPECT_FALSE(game_->IsReplaying());
  EXPECT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kDone);
}

TEST_F(SavedBytesTest, EveryRegisteredClassWritesItsRecordedRecord) {
  Start();
  const std::map<std::string, std::function<Core::Object*()>> makers = {
      {"Halvex::Sprite",
       [] {
         SmartPtr<Halvex::SpriteAnimation> box =
             new Halvex::SpriteAnimation(Resource("\\Resources\\Animations\\BOX.png"), 1, 1, {0.1f});
         return new Halvex::Sprite({box});
       }},
      {"Halvex::ParticleSystemBase",
       [] { return new Halvex::ParticleSystemBase(Resource("\\Resources\\ParticleSystems\\SPARK.png"), 4, 8.0f); }},
      {"Halvex::Text", [] { return new Halvex::Text("Play", Halvex::Text::FontPath("MenuFont")); }},
      {"Halvex::ParticleSystem", [] { return NewSystem(new Halvex::DiskEmitter(Math::Vector2D(1, 1), 5), 3); }},
      {"Halvex::PointEmitter", [] { return new Halvex::PointEmitter(Math::Vector2D(1, 2), 15, 75); }},
      {"Halvex::LineEmitter", [] { return new Halvex::LineEmitter(Math::Vector2D(-5, 0), Math::Vector2D(5, 2)); }},
      {"Halvex::CircleEmitter", [] { return new Halvex::CircleEmitter(Math::Vector2D(1, 2), 6); }},
      {"Halvex::DiskEmitter", [] { return new Halvex::DiskEmitter(Math::Vector2D(-1, 2), 7); }},
      {"Halvex::RectangleEmitter", [] { return new Halvex::RectangleEmitter(-3, -4, 8, 6); }},
      {"Halvex::FilledRectangleEmitter", [] { return new Halvex::FilledRectangleEmitter(-2, -3, 9, 5); }},
      {"Halvex::Circle", [] { return new Halvex::Circle(12.0f); }},
      {"Halvex::Line", [] { return new Halvex::Line(Math::Vector2D(-5, -5), Math::Vector2D(40, 15)); }},
      {"Halvex::Viewport", [] { return new Halvex::Viewport(1, 2, 150, 110); }},
  };
  int tested = 0;
  for (const char* name : Halvex::RegisterClasses()) {
    const std::string className = name;
    const auto maker = makers.find(className);
    // Ids come from one counter and particles from one generator: each
    // record gets the same whatever was made before it.
    Halvex::GameObject::SetIDCounter(500);
    Core::SeedRand(7);
    SmartPtr<Core::Object> object = maker != makers.end() ? maker->second() : Core::CreateObject(name);
    ASSERT_TRUE(object) << className;
    Core::MemoryFile out;
    out.WriteObject(object.Get());
    ExpectRecorded("record_" + className.substr(className.find("::") + 2), out.Bytes());
    // A record read back from the recorded bytes writes them again.
    if (Recording()) continue;
    const std::vector<std::uint8_t> recorded =
        ReadBytes(std::string(HALVEX_SAVED_BYTES_DIR) + "/record_" + className.substr(className.find("::") + 2));
    Core::MemoryFile in(recorded.data(), static_cast<std::uint32_t>(recorded.size()));
    SmartPtr<Core::Object> loaded = in.ReadObject();
    ASSERT_FALSE(in.Failed()) << className;
    ASSERT_TRUE(loaded) << className;
    EXPECT_STREQ(loaded->GetClassName(), name);
    if (className != "Halvex::JukeBox") {
      Core::MemoryFile again;
      again.WriteObject(loaded.Get());
      EXPECT_EQ(again.Bytes(), recorded) << className;
    }
    ++tested;
  }
  if (!Recording()) {
    EXPECT_EQ(tested, 21);
  }
}

}  // namespace saved_bytes_test
}  // namespace
