// Saved games and replays through a real game under Xvfb: a save in one
// frame and a load in a later one, the requests' rules, the listing of the
// saves folder, files that must be refused while the game stays playable,
// recordings and playbacks, and every registered class through a save of
// its own.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_HvxRect.h"
#include "core/Core_File.h"
#include "core/Core_Random.h"
#include "core/Core_Time.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_LevelFactory.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/particles/Halvex_ParticleSystemBase.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/Halvex_Registrations.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_SpriteAnimation.h"
#include "halvex/Halvex_Text.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/Internal_SavedGame.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"
#include "tests/common/HostileFileSupport.h"
#include "tests/engine/LeavesTestSupport.h"
#include "tests/halvex/BoxActorSupport.h"
#include "tests/halvex/gl/GlGameSupport.h"
#include "tests/halvex/gl/SavedLevelSupport.h"

namespace {
namespace saved_game_test {

using Core::SmartPtr;

// Every reading advances a millisecond, so a frame after a load or switch
// (which restart the frame clock) still has a duration.
double fakeNow = 0.0;
double FakeClock() { return fakeNow += 1.0; }

int levelStarts = 0;
int levelBuilds = 0;
std::vector<float> updateDts;

class DtObject : public Halvex::GameObject {
public:
  void Update(float dt) override { updateDts.push_back(dt); }
};

class CountedLevel : public Halvex::Level {
public:
  void OnStart() override { ++levelStarts; }
};

using HalvexTest::NewBoxActor;

// Level i: one layer with a sprite "player" (collision object on actor 0,
// a rigid body), a "hat" mounted on it, a camera and an object that logs
// its dt.
class Factory : public Halvex::LevelFactory {
public:
  std::uint32_t GetLevelsCount() override { return 2; }
  Halvex::Level* CreateLevel(std::uint32_t index) override {
    ++levelBuilds;
    Halvex::Game* game = Halvex::Game::GetInstance();
    game->AddCollisionAssets(NewBoxActor());
    auto* level = new CountedLevel();
    level->SetName(index == 0 ? "first" : "second");
    auto* layer = new Halvex::Layer(0.0f);
    layer->SetCollisionProperties(Math::Vector2D(-400, -400), 800, 800, 50);
    level->AddLayer(layer);
    auto* camera = new Halvex::Camera();
    camera->SetName("camera");
    layer->AddGameObject(camera);
    HalvexTest::AddPlayerWithHat(layer);
    auto* logger = new DtObject();
    logger->SetName("logger");
    layer->AddGameObject(logger);
    return level;
  }
  void Reset() override {}
  bool GetLevelIndex(const Core::String&, std::uint32_t&) override { return false; }
};

class TestGame : public HalvexTest::SmallGame {
public:
  using SmallGame::SmallGame;
  void PreUpdate(float dt) override { updateDts.push_back(dt); }
};

class SavedGameTest : public HalvexTest::GameFolderTest {
protected:
  void SetUp() override {
    GameFolderTest::SetUp();
    if (Stopped()) return;
    levelStarts = levelBuilds = 0;
    updateDts.clear();
    fakeNow = 1000.0;
    Core::SetClock(&FakeClock);
    Halvex::SetOneWayCollision(false);
    factory_ = new Factory();
    game_ = new TestGame(factory_.Get());
    Frame();  // builds level 0
    Frame();  // the first update
  }
  void TearDown() override {
    game_.Reset();
    factory_.Reset();
    Core::SetClock(nullptr);
    GameFolderTest::TearDown();
  }

  void Frame() {
    fakeNow += 16.0;
    game_->RunFrame();
  }
  Halvex::Layer* Layer0() const { return game_->GetCurrentLevel()->GetLayer(0); }
  Halvex::GameObject* Find(const char* name) const {
    std::vector<Halvex::GameObject*> found;
    game_->GetCurrentLevel()->GetGameObjectsByName(name, found);
    return found.empty() ? nullptr : found[0];
  }
  std::string SavePath(const std::string& name) const { return root_ + "/Saves/" + name; }
  std::vector<std::uint8_t> FileBytes(const std::string& name) const {
    std::ifstream in(SavePath(name), std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    std::ofstream out(SavePath(name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  SmartPtr<Factory> factory_;
  SmartPtr<TestGame> game_;
};

TEST_F(SavedGameTest, ALoadInALaterFrameRestoresTheSavedGame) {
  Halvex::GameObject* player = Find("player");
  ASSERT_NE(player, nullptr);
  player->SetPosition(30, 40);
  player->SetRotationAngle(15);
  const std::uint32_t playerId = player->GetID();
  const std::uint32_t counter = Halvex::GameObject::GetIDCounter();
  Halvex::SetOneWayCollision(true);
  ASSERT_TRUE(game_->Save("slot"));
  Frame();
  EXPECT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kDone);
  ASSERT_FALSE(FileBytes("slot").empty());

  // Change everything, then load in a later frame.
  Frame();
  player->SetPosition(100, 100);
  Halvex::SetOneWayCollision(false);
  auto* extra = new Halvex::GameObject();
  Layer0()->AddGameObject(extra);
  Halvex::Level* before = game_->GetCurrentLevel();
  ASSERT_TRUE(game_->Load("slot"));
  Frame();
  ASSERT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kDone);
  ASSERT_NE(game_->GetCurrentLevel(), nullptr);
  (void)before;
  EXPECT_EQ(levelStarts, 1) << "the loaded level goes on: no OnStart";
  EXPECT_EQ(levelBuilds, 1);

  Halvex::GameObject* loaded = Find("player");
  Halvex::GameObject* hat = Find("hat");
  Halvex::GameObject* camera = Find("camera");
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(hat, nullptr);
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(loaded->GetID(), playerId);
  EXPECT_EQ(Layer0()->FindGameObject(playerId), loaded);
  EXPECT_NEAR(loaded->GetPositionX(), 30.0f, 1e-3f);
  EXPECT_NEAR(loaded->GetPositionY(), 40.0f, 1e-3f);
  EXPECT_NEAR(loaded->GetRotationAngle(), 15.0f, 1e-3f);
  EXPECT_EQ(loaded->GetLayer(), Layer0());
  EXPECT_EQ(hat->GetMountSupport(), loaded);
  ASSERT_EQ(loaded->GetMountsCount(), 1u);
  EXPECT_EQ(loaded->GetMount(0), hat);
  EXPECT_EQ(Layer0()->GetGameObjectsCount(), 4u) << "the object added after the save is gone";
  EXPECT_EQ(Halvex::GameObject::GetIDCounter(), counter);
  EXPECT_TRUE(Halvex::GetOneWayCollision());
  EXPECT_EQ(Halvex::Camera::GetActiveListener(), camera);

  // The body is linked to its object and moves it through its callbacks.
  Physics2D::PhysicsEngine* physics = game_->GetPhysicsEngine();
  EXPECT_EQ(Halvex::Internal::Engines().physics, physics);
  EXPECT_EQ(physics->GetContactListUpdate(), &Halvex::Game::ContactCallback);
  EXPECT_EQ(physics->GetContactListUpdateData(), game_.Get());
  SmartPtr<Physics2D::RigidBody> body = physics->GetRigidBody(loaded->GetPhysicsId());
  ASSERT_TRUE(body);
  EXPECT_EQ(body->GetData(), loaded);
  ASSERT_TRUE(loaded->SetVelocity(Math::Vector2D(60, 0)));
  const float x = loaded->GetPositionX();
  Frame();
  EXPECT_GT(loaded->GetPositionX(), x);
  // The sprite's collision object is its own again, on the game's actor.
  Collision2D::DynamicObject* dynamic = loaded->GetCollisionObject();
  ASSERT_NE(dynamic, nullptr);
  EXPECT_EQ(dynamic->GetOwner(), reinterpret_cast<Collision2D::OwnerValue>(loaded));
  ASSERT_EQ(game_->GetCollisionAssets().size(), 1u);
  EXPECT_EQ(dynamic->collisionActor, game_->GetCollisionAssets()[0]);
}

// The particle systems of the current level as their records: every
// particle's place, speed, life and look.
std::vector<std::uint8_t> ParticleRecords(Halvex::Game& game) {
  Core::MemoryFile file;
  std::vector<Halvex::GameObject*> found;
  game.GetCurrentLevel()->GetGameObjectsByName("sparks", found);
  for (Halvex::GameObject* object : found) object->Save(file);
  return file.Bytes();
}

TEST_F(SavedGameTest, AfterALoadParticlesGoOnAsInTheRunThatWasNeverInterrupted) {
  auto* sparks = new Halvex::ParticleSystem(Halvex::Game::GetDirectory() + "\\Resources\\ParticleSystems\\SPARK.png",
                                            16, 4.0f, {0.0f, -20.0f});
  sparks->SetName("sparks");
  sparks->SetEmitter(new Halvex::PointEmitter());
  sparks->SetEmissionRate(120.0f, 120.0f);
  sparks->SetParticleLifeTime(0.05f, 0.2f);
  sparks->SetParticleSpeed(10.0f, 80.0f);
  sparks->SetRecycleParticles(true);
  Layer0()->AddGameObject(sparks);
  // Every update takes the same step: the frame clock, which a load
  // restarts, is no part of what is compared.
  auto step = [this] {
    fakeNow += 16.0;
    game_->Update(0.016f);
  };
  for (int i = 0; i < 6; ++i) step();
  ASSERT_GT(sparks->GetEmittedCount(), 0u);
  ASSERT_TRUE(game_->Save("sparks"));
  for (int i = 0; i < 12; ++i) step();  // the first carries out the save
  const std::vector<std::uint8_t> straight = ParticleRecords(*game_);

  // Whatever drew on the generator in between, the load takes it back.
  for (int i = 0; i < 97; ++i) Core::Rand();
  ASSERT_TRUE(game_->Load("sparks"));
  for (int i = 0; i < 12; ++i) step();  // the first carries out the load
  ASSERT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kDone);
  EXPECT_EQ(ParticleRecords(*game_), straight);
}

TEST_F(SavedGameTest, TheGeneratorTravelsWithTheSaveAndFilesOfTheFormerFormatStillLoad) {
  // A save of this build, turned into one of the format before: the same
  // file without the generator's state behind the physics engine.
  Core::SeedRand(4242);
  ASSERT_TRUE(game_->Save("current"));
  Frame();
  std::vector<std::uint8_t> former = FileBytes("current");
  ASSERT_GT(former.size(), 12u);
  former.resize(former.size() - 4);
  former[4] = 2;
  WriteFile("former", former);

  // Reading the level draws on the generator (a bounding volume is found by
  // random points): a current file sets it to the saved state after that,
  // an older one leaves it as the reading left it.
  Core::SeedRand(77);
  ASSERT_TRUE(game_->Load("current"));
  Frame();
  ASSERT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kDone);
  EXPECT_EQ(Core::GetRandState(), 4242u);
  Core::SeedRand(77);
  ASSERT_TRUE(game_->Load("former"));
  Frame();
  ASSERT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kDone);
  ASSERT_NE(Find("player"), nullptr);
  EXPECT_NE(Core::GetRandState(), 4242u);

  // A format after this build's is refused before the game is touched.
  std::vector<std::uint8_t> later = FileBytes("current");
  later[4] = static_cast<std::uint8_t>(Halvex::Internal::kSavedGameFormat + 1);
  WriteFile("later", later);
  Halvex::Level* before = game_->GetCurrentLevel();
  ASSERT_TRUE(game_->Load("later"));
  Frame();
  EXPECT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kRefused);
  EXPECT_EQ(game_->GetCurrentLevel(), before);
}

TEST_F(SavedGameTest, APendingSwitchSavedWithTheGameRunsAfterTheLoad) {
  game_->GoToLevel(1);
  game_->Save("switching");  // carried out before the switch of the same frame
  Frame();
  ASSERT_EQ(game_->GetCurrentLevelIndex(), 1u);
  ASSERT_EQ(levelBuilds, 2);
  game_->Load("switching");
  Frame();
  EXPECT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kDone);
  EXPECT_EQ(game_->GetCurrentLevelIndex(), 1u);
  EXPECT_EQ(levelBuilds, 3) << "the switch ran after the load";
  EXPECT_EQ(game_->GetCurrentLevel()->GetName(), "second");
  EXPECT_FALSE(game_->IsLevelSwitchPending());
}

TEST_F(SavedGameTest, RequestsFollowTheirRules) {
  // Save and load in one frame: only the last runs.
  game_->Save("a");
  game_->Load("missing");
  Frame();
  EXPECT_FALSE(std::filesystem::exists(SavePath("a")));
  EXPECT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kMissing);
  // A missing file changes nothing.
  Halvex::Level* level = game_->GetCurrentLevel();
  Halvex::GameObject* player = Find("player");
  EXPECT_EQ(level->GetName(), "first");
  EXPECT_NE(player, nullptr);
  game_->Load("a");
  game_->Save("a");
  Frame();
  EXPECT_TRUE(std::filesystem::exists(SavePath("a")));
  EXPECT_EQ(game_->GetCurrentLevel(), level);

  // Names that would leave the saves folder are refused.
  for (const char* name : {"", ".", "..", "../escape", "a/b", "a\\b", "/tmp/abs", "x/..", "a..b"}) {
    EXPECT_FALSE(game_->Save(name)) << name;
    EXPECT_FALSE(game_->Load(name)) << name;
    EXPECT_FALSE(game_->ReplayStart(name)) << name;
    EXPECT_FALSE(game_->ReplayRecordingStart(name)) << name;
  }
  Frame();
  EXPECT_FALSE(std::filesystem::exists(root_ + "/escape"));
  EXPECT_EQ(game_->GetCurrentLevel(), level);
}

TEST_F(SavedGameTest, AFailedSaveKeepsTheOldFile) {
  WriteFile("kept", {1, 2, 3});
  // The temporary file cannot be made where a folder of its name stands.
  std::filesystem::create_directories(SavePath("kept.tmp-" + std::to_string(::getpid())));
  game_->Save("kept");
  Frame();
  EXPECT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kFailed);
  EXPECT_EQ(FileBytes("kept"), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST_F(SavedGameTest, TheSavesFolderListsSavesAndReplayNames) {
  for (const char* name : {"mygame", "mygame_gameSaved", "run1_REPLAYDATA", "gameSaved_OnReplayStart",
                           "twice_replayData_replayData"}) {
    WriteFile(name, {0});
  }
  std::filesystem::create_directories(SavePath("folder"));
  std::vector<Core::String> saves;
  game_->GetSavedGames(saves);
  std::vector<std::string> names;
  for (const auto& s : saves) names.push_back(Core::ToStdString(s));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"gameSaved_OnReplayStart", "mygame"}));
  std::vector<Core::String> replays;
  game_->GetReplayFiles(replays);
  names.clear();
  for (const auto& s : replays) names.push_back(Core::ToStdString(s));
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"run1", "twice_replayData"}));
}

// Every damaged file is refused without a crash; one that gets past the
// header has the level rebuilt from the factory, as a restart, and the game
// plays on.
TEST_F(SavedGameTest, DamagedFilesAreRefusedAndTheGameStaysPlayable) {
  game_->Save("good");
  Frame();
  const std::vector<std::uint8_t> good = FileBytes("good");
  ASSERT_GT(good.size(), 100u);
  auto patched = [&](std::size_t at, std::vector<std::uint8_t> bytes) {
    std::vector<std::uint8_t> out = good;
    for (std::size_t i = 0; i < bytes.size(); ++i) out[at + i] = bytes[i];
    return out;
  };
  std::string text(good.begin(), good.end());
  const std::size_t levelName = text.find("Halvex::Level");
  ASSERT_NE(levelName, std::string::npos);
  std::vector<std::uint8_t> random(4096);
  std::uint32_t seed = 12345;
  for (auto& b : random) b = static_cast<std::uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
  std::vector<std::uint8_t> randomAfterHeader(good.begin(), good.begin() + 8);
  randomAfterHeader.insert(randomAfterHeader.end(), random.begin(), random.end());

  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool pastHeader;
  } cases[] = {
      {"empty", {}, false},
      {"random bytes", random, false},
      {"another format", patched(4, {9, 0, 0, 0}), false},
      {"random after the header", randomAfterHeader, true},
      {"huge actor count", patched(8, {0xFF, 0xFF, 0xFF, 0xFF}), true},
      {"level of the wrong class", patched(levelName, {'H', 'a', 'l', 'v', 'e', 'x', ':', ':', 'L', 'a', 'y', 'e', 'r'}),
       true},
      {"cut after the level", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() * 3 / 4), true},
      {"cut by one byte", std::vector<std::uint8_t>(good.begin(), good.end() - 1), true},
      {"cut in the actors", std::vector<std::uint8_t>(good.begin(), good.begin() + 20), true},
  };
  for (const auto& c : cases) {
    WriteFile("bad", c.bytes);
    const int builds = levelBuilds;
    const int starts = levelStarts;
    Halvex::Level* level = game_->GetCurrentLevel();
    game_->Load("bad");
    Frame();
    EXPECT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kRefused) << c.what;
    ASSERT_NE(game_->GetCurrentLevel(), nullptr) << c.what;
    if (c.pastHeader) {
      EXPECT_EQ(levelBuilds, builds + 1) << c.what;
      EXPECT_EQ(levelStarts, starts + 1) << c.what;
    } else {
      EXPECT_EQ(game_->GetCurrentLevel(), level) << c.what << ": refused before anything was torn down";
    }
    EXPECT_EQ(game_->GetCurrentLevelIndex(), 0u) << c.what;
    ASSERT_NE(Find("player"), nullptr) << c.what;
    EXPECT_EQ(game_->GetCollisionAssets().size(), 1u) << c.what;
    Frame();
    Frame();
  }
  // The good file still loads after all that.
  game_->Load("good");
  Frame();
  EXPECT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kDone);
}

TEST_F(SavedGameTest, ARecordingOfAHundredFramesWritesCountNinetyNine) {
  ASSERT_TRUE(game_->ReplayRecordingStart("run"));
  for (int i = 0; i < 100; ++i) Frame();
  ASSERT_EQ(game_->GetReplayFrames().size(), 100u);
  game_->ReplayRecordingStop();
  Frame();
  EXPECT_TRUE(std::filesystem::exists(SavePath("run_gameSaved")));
  const std::vector<std::uint8_t> data = FileBytes("run_replayData");
  ASSERT_GE(data.size(), 4u);
  EXPECT_EQ(data[0] | data[1] << 8 | data[2] << 16 | data[3] << 24, 99);
  Core::MemoryFile in(data.data(), static_cast<std::uint32_t>(data.size()));
  std::vector<Halvex::ReplayFrame> frames;
  ASSERT_TRUE(Halvex::ReadReplayFrames(in, frames));
  EXPECT_EQ(frames.size(), 99u);
  for (const auto& f : frames) EXPECT_GT(f.dt, 0.0f);
}

TEST_F(SavedGameTest, PlaybackUsesTheRecordedDtAndEndsWhereItStarted) {
  Halvex::GameObject* player = Find("player");
  player->SetPosition(-50, -50);
  game_->Save("run_gameSaved");
  Frame();
  // Three recorded frames of 0.05 s; two are written.
  std::vector<Halvex::ReplayFrame> recorded(3);
  for (auto& f : recorded) f.dt = 0.05f;
  Core::MemoryFile out;
  Halvex::WriteReplayFrames(out, recorded);
  WriteFile("run_replayData", out.Bytes());

  Find("player")->SetPosition(70, 70);
  ASSERT_TRUE(game_->ReplayStart("run"));
  updateDts.clear();
  Frame();  // saves the current state, loads the recording's, plays frame 0
  ASSERT_TRUE(game_->IsReplaying());
  EXPECT_NEAR(Find("player")->GetPositionX(), -50.0f, 1e-3f);
  Frame();  // frame 1, the last: the playback ends
  EXPECT_FALSE(game_->IsReplaying());
  EXPECT_EQ(updateDts, (std::vector<float>{0.05f, 0.05f})) << "the recorded dt, whatever the clock says";
  Frame();  // the state from before the playback comes back
  EXPECT_NEAR(Find("player")->GetPositionX(), 70.0f, 1e-3f);
  EXPECT_TRUE(std::filesystem::exists(SavePath("gameSaved_OnReplayStart")));

  // An empty recording ends at once.
  Core::MemoryFile empty;
  Halvex::WriteReplayFrames(empty, {});
  ASSERT_EQ(empty.Bytes(), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  WriteFile("run_replayData", empty.Bytes());
  ASSERT_TRUE(game_->ReplayStart("run"));
  Frame();
  EXPECT_FALSE(game_->IsReplaying());
  Frame();
  EXPECT_NEAR(Find("player")->GetPositionX(), 70.0f, 1e-3f);

  // A replay whose data is missing never starts; a ReplayStop returns the
  // state from before it.
  ASSERT_TRUE(game_->ReplayStart("none"));
  Frame();
  EXPECT_FALSE(game_->IsReplaying());
  EXPECT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kMissing);
}

// Names in the saves folder that are not saved games at all: each refused
// at once (kMissing, nothing torn down), and the next frame runs.
TEST_F(SavedGameTest, SavesAndReplaysThatAreNotFilesAreRefusedAtOnce) {
  const std::vector<HostileFiles::Case> saves =
      HostileFiles::Make(root_ + "/Saves", "hostile", Halvex::Internal::kMaxSavedGameBytes);
  const std::string fifo = saves[0].path;
  for (const HostileFiles::Case& c : saves) {
    const std::string name = std::filesystem::path(c.path).filename().string();
    Halvex::Level* level = game_->GetCurrentLevel();
    const std::size_t framesBefore = updateDts.size();
    EXPECT_TRUE(HostileFiles::AnswersWithoutWaiting(
        [&] {
          game_->Load(Core::ToCoreString(name));
          Frame();
        },
        fifo))
        << c.kind;
    EXPECT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kMissing) << c.kind;
    EXPECT_EQ(game_->GetCurrentLevel(), level) << c.kind;
    EXPECT_GT(updateDts.size(), framesBefore) << c.kind << ": the frame of the refusal ran";
    const std::size_t framesAfterRefusal = updateDts.size();
    Frame();
    EXPECT_GT(updateDts.size(), framesAfterRefusal) << c.kind << ": the next frame ran";
  }
  // The same names as a replay's frames: the replay never starts.
  game_->Save("hostile_gameSaved");
  Frame();
  const std::vector<HostileFiles::Case> replays = HostileFiles::Make(root_ + "/Saves", "data", 64ull << 20);
  for (const HostileFiles::Case& c : replays) {
    std::filesystem::remove_all(SavePath("hostile_replayData"));
    std::filesystem::rename(c.path, SavePath("hostile_replayData"));
    EXPECT_TRUE(HostileFiles::AnswersWithoutWaiting(
        [&] {
          ASSERT_TRUE(game_->ReplayStart("hostile"));
          Frame();
        },
        SavePath("hostile_replayData")))
        << c.kind;
    EXPECT_FALSE(game_->IsReplaying()) << c.kind;
    EXPECT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kMissing) << c.kind;
    Frame();
  }
}

// A frame time that is not a finite step in the accepted range refuses the
// whole replay before any of it plays; every place stays finite.
TEST_F(SavedGameTest, ReplaysWithBadFrameTimesAreRefusedBeforeTheyPlay) {
  Find("player")->SetPosition(-50, -50);
  game_->Save("bad_gameSaved");
  Frame();
  const struct {
    const char* what;
    float dt;
  } cases[] = {
      {"NaN", std::numeric_limits<float>::quiet_NaN()},
      {"infinity", std::numeric_limits<float>::infinity()},
      {"minus infinity", -std::numeric_limits<float>::infinity()},
      {"negative", -0.25f},
      {"past the longest step", Halvex::kMaxFrameStep * 2.0f},
      {"the largest float", std::numeric_limits<float>::max()},
  };
  for (const auto& c : cases) {
    std::vector<Halvex::ReplayFrame> recorded(4);
    for (auto& f : recorded) f.dt = 0.05f;
    recorded[1].dt = c.dt;
    Core::MemoryFile out;
    Halvex::WriteReplayFrames(out, recorded);
    std::vector<Halvex::ReplayFrame> read;
    Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
    EXPECT_FALSE(Halvex::ReadReplayFrames(in, read)) << c.what;
    EXPECT_TRUE(read.empty()) << c.what;

    WriteFile("bad_replayData", out.Bytes());
    Find("player")->SetPosition(70, 70);
    ASSERT_TRUE(game_->ReplayStart("bad"));
    updateDts.clear();
    Frame();
    EXPECT_FALSE(game_->IsReplaying()) << c.what;
    EXPECT_EQ(game_->GetLastFileResult(), Halvex::Game::FileResult::kRefused) << c.what;
    for (int i = 0; i < 3; ++i) Frame();
    for (float dt : updateDts) EXPECT_TRUE(Halvex::IsAcceptedFrameStep(dt)) << c.what;
    EXPECT_NEAR(Find("player")->GetPositionX(), 70.0f, 1e-3f) << c.what << ": the replay's state never came";
    EXPECT_TRUE(std::isfinite(Find("player")->GetPositionY())) << c.what;
  }
  // A direct call with such a step runs no frame.
  updateDts.clear();
  game_->Update(std::numeric_limits<float>::quiet_NaN());
  game_->Update(-1.0f);
  EXPECT_TRUE(updateDts.empty());
}

// ---- Every class of the registry through a save of its own ------------------------------

TEST_F(SavedGameTest, EveryRegisteredClassRoundTripsThroughASaveOfItsOwn) {
  // Classes whose default object holds nothing worth a record get content.
  const std::map<std::string, std::function<Core::Object*()>> makers = {
      {"Halvex::Sprite",
       [] {
         SmartPtr<Halvex::SpriteAnimation> box = new Halvex::SpriteAnimation(
             Halvex::Game::GetDirectory() + "\\Resources\\Animations\\BOX.png", 1, 1, {0.1f});
         return new Halvex::Sprite({box});
       }},
      {"Halvex::ParticleSystemBase",
       [] {
         return new Halvex::ParticleSystemBase(
             Halvex::Game::GetDirectory() + "\\Resources\\ParticleSystems\\SPARK.png", 4, 8.0f);
       }},
      {"Halvex::Text", [] { return new Halvex::Text("Play", Halvex::Text::FontPath("MenuFont")); }},
      {"Halvex::ParticleSystem",
       [] {
         auto* system = new Halvex::ParticleSystem(
             Halvex::Game::GetDirectory() + "\\Resources\\ParticleSystems\\SPARK.png", 4, 8.0f, {0, 0});
         system->SetEmitter(new Halvex::PointEmitter());
         return system;
       }},
  };
  int tested = 0;
  for (const char* name : Core::GetClassRegistry().GetNames()) {
    const std::string className = name;
    if (className.rfind("Halvex::", 0) != 0) continue;
    const auto maker = makers.find(className);
    SmartPtr<Core::Object> object = maker != makers.end() ? maker->second() : Core::CreateObject(name);
    ASSERT_TRUE(object) << className;
    Core::MemoryFile out;
    out.WriteObject(object.Get());
    Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
    SmartPtr<Core::Object> loaded = in.ReadObject();
    ASSERT_FALSE(in.Failed()) << className;
    ASSERT_TRUE(loaded) << className;
    EXPECT_STREQ(loaded->GetClassName(), name);
    EXPECT_EQ(in.Remaining(), 0u) << className << ": the record is read whole";
    Core::MemoryFile again;
    again.WriteObject(loaded.Get());
    // A JukeBox makes its "Default" playlist when it is built and keeps the
    // one it reads beside it, so its second record holds one more.
    if (className != "Halvex::JukeBox") {
      EXPECT_EQ(again.Bytes(), out.Bytes()) << className << ": the loaded object saves the same record";
    }
    ++tested;
  }
  EXPECT_EQ(tested, static_cast<int>(Halvex::RegisterClasses().size()));
  EXPECT_EQ(Halvex::RegisterClasses().size(), 21u);
  for (const char* name : Halvex::RegisterClasses()) EXPECT_NE(Core::GetClassRegistry().Find(name), nullptr) << name;
}

}  // namespace saved_game_test
}  // namespace
