// The game under Xvfb: construction from a test level factory, the master
// volume clamp, the first frames, level switches and the shutdown order.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_HvxRect.h"
#include "physics2d/Physics2D_Contact.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"
#include "core/Core_Time.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_LevelFactory.h"
#include "halvex/Internal_EngineSet.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "renderer/Renderer_Texture.h"
#include "tests/halvex/BoxActorSupport.h"
#include "tests/halvex/gl/GlGameSupport.h"

namespace {
namespace game_test {

// Runs a real game by hand, one frame or engine step at a time, under a clock the tests move
// themselves. Hooks on the test game, factory, level and object append strings to one shared log,
// so comparing the whole log checks both which calls happened and their order. The log is a
// function static that outlives a test, so the fixture empties it and installs the clock before
// the test body runs. The contact and picture tests read engine state directly instead, through
// the game's engines and the texture registry.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Counts milliseconds, while updates receive seconds: a step of 250.0 here reaches an object as
// 0.25. Tests must move it before the frame whose time they want measured.
double fakeNow = 0.0;
double FakeClock() { return fakeNow; }

class LoggedObject : public Halvex::GameObject {
public:
  // std::to_string prints six decimals, which is why the expected entries read "0.250000" and
  // "0.500000".
  void Update(float dt) override { Log().push_back("object update " + std::to_string(dt)); }
};

class LoggedLevel : public Halvex::Level {
public:
  explicit LoggedLevel(std::uint32_t index) : index_(index) {}
  void OnStart() override { Log().push_back("level " + std::to_string(index_) + " start"); }
  void OnEnd() override { Log().push_back("level " + std::to_string(index_) + " end"); }

private:
  std::uint32_t index_;
};

class TestFactory : public Halvex::LevelFactory {
public:
  explicit TestFactory(std::uint32_t count) : count_(count) {}
  std::uint32_t GetLevelsCount() override { return count_; }
  // Needs a live Game, because the actor is registered through GetInstance. The build is logged
  // before anything is created, so it comes ahead of the level's own start entry.
  Halvex::Level* CreateLevel(std::uint32_t index) override {
    Log().push_back("build " + std::to_string(index));
    auto* level = new LoggedLevel(index);
    auto* layer = new Halvex::Layer(0.0f);
    level->AddLayer(layer);
    auto* object = new LoggedObject();
    layer->AddGameObject(object);
    lastObjectId = object->GetID();
    // Actors the builder hands over, as the generated builders do.
    auto* actor = new Collision2D::CollisionActor();
    auto* animation = new Collision2D::CollisionAnimation();
    // One animation with one empty frame is enough, since the tests just count the registered
    // assets.
    animation->AddCollisionFrame(new Collision2D::CollisionFrame());
    actor->AddCollisionAnimation(animation);
    Halvex::Game::GetInstance()->AddCollisionAssets(actor);
    return level;
  }
  void Reset() override { Log().push_back("factory reset"); }
  // Resolves the single name "second" to index 1. For other names index is left untouched and
  // false is returned, which the frame test expects to leave no switch pending.
  bool GetLevelIndex(const Core::String& name, std::uint32_t& index) override {
    if (name != "second") return false;
    index = 1;
    return true;
  }
  // Starts at 99 so that the 0 expected after a level switch can't be mistaken for the initial
  // value.
  std::uint32_t lastObjectId = 99;

private:
  std::uint32_t count_;
};

class TestGame : public HalvexTest::SmallGame {
public:
  using SmallGame::SmallGame;
  void OnGameStart() override { Log().push_back("game start"); }
  void OnGameEnd() override { Log().push_back("game end"); }
  void PreUpdate(float) override { Log().push_back("pre-update"); }
  // Refuses contacts with static geometry, makes every other one one-way
  // and softens it; counts what it was offered.
  bool FilterCollision(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction) override {
    // The incoming values are checked before the accepting branch overwrites them, so a value left
    // over from the previous pair would fail here.
    EXPECT_FLOAT_EQ(*restitution, 0.3f);
    EXPECT_FLOAT_EQ(*friction, 0.5f);
    // An accepted pair sets this flag below, so finding it false at the next offer shows that it
    // is cleared in between.
    EXPECT_FALSE(Halvex::GetOneWayCollision());
    (void)a;
    if (!b) {
      ++staticOffers;
      return false;
    }
    ++pairOffers;
    *restitution = 1.0f;
    *friction = 0.0f;
    // The one-way choice travels through this global setting, not through a parameter. The contact
    // test sees it again as user flag 1.
    Halvex::SetOneWayCollision(true);
    return true;
  }
  int staticOffers = 0;
  int pairOffers = 0;
};

class GameTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The skip returns from SetUp at once and the test body doesn't run, but TearDown still does.
    // Resetting the clock there must therefore work even if the fake one was not installed.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    Log().clear();
    fakeNow = 1000.0;
    Core::SetClock(&FakeClock);
  }
  void TearDown() override { Core::SetClock(nullptr); }
};

TEST_F(GameTest, ConstructionChecksTheStartAndShutdownBeforeAFrameDeletesEveryEngine) {
  Core::SmartPtr<TestFactory> factory = new TestFactory(14);
  // Valid indices for 14 levels are 0 to 13, so a start of 14 is one past the end, and the game is
  // expected to fall back to 0.
  Core::SmartPtr<TestGame> game = new TestGame(factory.Get(), 14);
  EXPECT_EQ(Halvex::Game::GetInstance(), game.Get());
  EXPECT_EQ(game->GetCurrentLevelIndex(), 0u);
  EXPECT_EQ(game->GetStartingLevelIndex(), 0u);
  // Construction builds no level; that waits for the first RunFrame.
  EXPECT_EQ(game->GetCurrentLevel(), nullptr);
  EXPECT_EQ(game->GetResolutionWidth(), 160u);
  ASSERT_NE(game->GetCollisionEngine(), nullptr);
  ASSERT_NE(game->GetPhysicsEngine(), nullptr);
  ASSERT_NE(game->GetSoundEngine(), nullptr);
  ASSERT_NE(game->GetNetworkEngine(), nullptr);
  EXPECT_FALSE(game->GetNetworkEngine()->IsNetworkGame());
  EXPECT_EQ(Halvex::Internal::Engines().collision, game->GetCollisionEngine());

  // Values are clamped to 0..10 and NaN leaves the volume as it was. The NaN row expects 2.5
  // because the row before it set that, so these two must stay in order.
  const struct {
    float given, kept;
  } volumes[] = {{12, 10}, {-1, 0}, {10, 10}, {0, 0}, {2.5f, 2.5f}, {std::nanf(""), 2.5f}};
  for (const auto& v : volumes) {
    game->SetMasterVolume(v.given);
    EXPECT_EQ(game->GetMasterVolume(), v.kept) << v.given;
  }

  game->Shutdown();
  EXPECT_TRUE(Log().empty());  // no level: no hooks
  EXPECT_EQ(game->GetCollisionEngine(), nullptr);
  EXPECT_EQ(game->GetPhysicsEngine(), nullptr);
  EXPECT_EQ(game->GetSoundEngine(), nullptr);
  EXPECT_EQ(game->GetNetworkEngine(), nullptr);
  EXPECT_EQ(game->GetHUD(), nullptr);
  EXPECT_EQ(game->GetLevelFactory(), nullptr);
  EXPECT_EQ(Halvex::Internal::Engines().collision, nullptr);
  // The game gives up its reference to the factory in Shutdown, leaving just the one held by this
  // test.
  EXPECT_EQ(factory->GetReferenceCount(), 1u);
}

TEST_F(GameTest, FramesBuildTheLevelThenUpdateWithTheMeasuredTime) {
  Core::SmartPtr<TestFactory> factory = new TestFactory(3);
  // Index 2 is the last of three levels, which the GoToNextLevel check below depends on.
  Core::SmartPtr<TestGame> game = new TestGame(factory.Get(), 2);
  game->RunFrame();  // builds; no update
  // The level is built before the game start hook runs, so a factory can't count on anything
  // OnGameStart sets up.
  EXPECT_EQ(Log(), (std::vector<std::string>{"build 2", "game start", "level 2 start"}));
  ASSERT_NE(game->GetCurrentLevel(), nullptr);
  fakeNow += 250.0;
  Log().clear();
  game->RunFrame();  // the first frame's duration is not known yet
  EXPECT_TRUE(Log().empty());
  fakeNow += 500.0;
  game->RunFrame();
  // An update gets the duration of the frame before it. Frames ran at 1000, 1250 and 1750, so this
  // one reports 1250 - 1000 = 250 ms, and the 500 ms step shows up in the next.
  EXPECT_EQ(Log(), (std::vector<std::string>{"pre-update", "object update 0.250000"}));

  // Requests are checked and carried out at the next update; ids restart.
  game->GoToNextLevel();  // 2 is the last: nothing
  EXPECT_FALSE(game->IsLevelSwitchPending());
  game->GoToLevel("nowhere");
  EXPECT_FALSE(game->IsLevelSwitchPending());
  game->GoToLevel("second");
  EXPECT_TRUE(game->IsLevelSwitchPending());
  EXPECT_EQ(game->GetCollisionAssets().size(), 1u);
  Log().clear();
  fakeNow += 100.0;
  game->RunFrame();
  // The old level ends and the factory is reset before the new level is built, and the same frame
  // goes on to update it. The game start hook isn't run again.
  EXPECT_EQ(Log(), (std::vector<std::string>{"level 2 end", "factory reset", "build 1", "level 1 start",
                                             "pre-update", "object update 0.500000"}));
  EXPECT_EQ(game->GetCurrentLevelIndex(), 1u);
  EXPECT_EQ(factory->lastObjectId, 0u);
  // Still one after a second build: the old level's assets were dropped, not added to.
  EXPECT_EQ(game->GetCollisionAssets().size(), 1u);

  Log().clear();
  game->Shutdown();
  EXPECT_EQ(Log(), (std::vector<std::string>{"level 1 end", "game end"}));
  EXPECT_TRUE(game->GetCollisionAssets().empty());
}

TEST_F(GameTest, TheCollisionRuleDecidesEveryContact) {
  // Declared first so that it is destroyed last, because the dynamic objects below are given the
  // address of its actor.
  HalvexTest::BoxActor box;
  Collision2D::CollisionActor& actor = box.actor;

  Core::SmartPtr<TestFactory> factory = new TestFactory(1);
  Core::SmartPtr<TestGame> game = new TestGame(factory.Get(), 0);
  // Builds the level; until then GetCurrentLevel returns null.
  game->RunFrame();
  Halvex::Layer* layer = game->GetCurrentLevel()->GetLayer(0u);
  layer->SetCollisionProperties(Math::Vector2D(-200, -200), 400, 400, 50);
  layer->AddCollisionData(Math::Vector2D(-100, -40.5f), Math::Vector2D(100, -40.5f), 0, 5);
  std::vector<Core::SmartPtr<Halvex::GameObject>> boxes;
  for (float x : {-30.0f, 30.0f}) {
    Core::SmartPtr<Halvex::GameObject> object = new Halvex::GameObject();
    object->SetPosition(x, 0);
    auto* dynamic = new Collision2D::DynamicObject();
    dynamic->AddCollisionData(&actor, 0, 0);
    dynamic->SetCollisionType(1);
    // Allows all 256 collision types, so that the game's filter is what decides. The counter is an
    // int because an 8-bit one would wrap from 255 to 0 and loop forever.
    for (int z = 0; z < 256; ++z) dynamic->SetCanCollid(static_cast<std::uint8_t>(z), 1);
    object->AddCollision(dynamic, layer->GetCollisionId());
    object->AddPhysicalProperties(Physics2D::MassProperties(1, 100, {}), 0);
    layer->AddGameObject(object.Get());
    boxes.push_back(object);
  }
  // The engines are stepped directly instead of through RunFrame. This pass sees the boxes apart
  // at -30 and 30, and the next one sees them brought together at -5 and 5.
  game->GetCollisionEngine()->Update(0.01f);
  boxes[0]->SetPosition(-5, 0);
  boxes[1]->SetPosition(5, 0);
  game->GetCollisionEngine()->Update(0.01f);
  game->GetPhysicsEngine()->PostCollisionUpdate(0.01f);
  EXPECT_EQ(game->staticOffers, 0);
  // Guards the loop below, which would pass without checking a thing if there were no contacts.
  ASSERT_GT(game->pairOffers, 0);
  const auto& contacts = game->GetPhysicsEngine()->GetContacts();
  // The filter accepts every pair it is offered, so offers and contacts must match in number.
  ASSERT_EQ(contacts.size(), static_cast<std::size_t>(game->pairOffers));
  for (const auto& contact : contacts) {
    EXPECT_EQ(contact->GetUserFlag(), 1);
    EXPECT_EQ(contact->GetRestitution(), 1.0f);
    EXPECT_EQ(contact->GetFriction(), 0.0f);
    EXPECT_EQ(contact->GetBody2()->GetData(), nullptr);  // one-way: the static body
  }

  // Into the floor, away from the other box: offered and refused.
  boxes[0]->SetOldPosition(-100, 0);
  boxes[1]->SetOldPosition(100, 0);
  game->GetCollisionEngine()->Update(0.01f);
  boxes[0]->SetPosition(-100, -35);
  game->GetCollisionEngine()->Update(0.01f);
  game->GetPhysicsEngine()->PostCollisionUpdate(0.01f);
  EXPECT_GT(game->staticOffers, 0);
  // A floor contact that got through would lack the flag, because the filter refuses those before
  // setting it. The list may also be empty here.
  for (const auto& contact : game->GetPhysicsEngine()->GetContacts()) EXPECT_EQ(contact->GetUserFlag(), 1);
  boxes.clear();
  game->Shutdown();
}

TEST_F(GameTest, ExecutableNameKeepsAnythingButALowerCaseExeEnding) {
  const Core::String name = Halvex::Game::GetExecutableName();
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(Halvex::Game::GetExecutableNameNoExtension(), name);  // a Linux binary has no ".exe"
  // The folder is static state, not part of a game, so it is replaced before the test ends to keep
  // this path from later tests.
  Halvex::Game::SetDirectoryForTesting("/tmp/halvex-tree");
  EXPECT_EQ(Halvex::Game::GetDirectory(), "/tmp/halvex-tree");
  Halvex::Game::SetDirectoryForTesting("");
  EXPECT_NE(Halvex::Game::GetDirectory(), "/tmp/halvex-tree");
}

// Levels whose objects hold pictures by name: level i uses "common.png" and
// "level<i>.png" (none of them exists, so each is the default pattern under
// its own name).
class PictureObject : public Halvex::GameObject {
public:
  // Holding a reference ties the picture's use to the object's life, and so to that of its level.
  explicit PictureObject(const char* file) : texture(Renderer::GetTexture(file, false)) {}
  Core::SmartPtr<Renderer::ITexture> texture;
};

class PictureFactory : public Halvex::LevelFactory {
public:
  std::uint32_t GetLevelsCount() override { return 3; }
  Halvex::Level* CreateLevel(std::uint32_t index) override {
    auto* level = new Halvex::Level();
    auto* layer = new Halvex::Layer(0.0f);
    level->AddLayer(layer);
    layer->AddGameObject(new PictureObject("common.png"));
    layer->AddGameObject(new PictureObject(("level" + std::to_string(index) + ".png").c_str()));
    return level;
  }
  void Reset() override {}
  bool GetLevelIndex(const Core::String&, std::uint32_t&) override { return false; }
};

// Maps file names to bare addresses. A snapshot holds no references, so it doesn't keep pictures
// loaded itself, and its pointers are good for comparing but not for use after a switch.
std::map<std::string, const Renderer::ITexture*> Pictures() {
  std::map<std::string, const Renderer::ITexture*> all;
  for (const auto& texture : Renderer::GetRegisteredTextures()) {
    const Core::String name = texture->GetFileName();
    const std::string file(name.data(), name.size());
    // Only the levels' own: the game may hold pictures of its own.
    if (file == "common.png" || file.starts_with("level")) all[file] = texture.Get();
  }
  return all;
}

// A switch keeps the pictures of the level it leaves loaded until the next
// switch is over: going back, or on to a level sharing them, reloads
// nothing, and no more than two levels' pictures are ever held.
TEST_F(GameTest, PicturesOfTheLevelLeftStayLoadedForOneSwitch) {
  Core::SmartPtr<PictureFactory> factory = new PictureFactory();
  Core::SmartPtr<TestGame> game = new TestGame(factory.Get(), 0);
  game->RunFrame();  // builds
  fakeNow += 20.0;
  game->RunFrame();  // times the first frame
  const auto first = Pictures();
  ASSERT_EQ(first.size(), 2u);

  // A request is carried out by the next frame that updates.
  const auto switchTo = [&](std::uint32_t index) {
    // Gives the switch up to three frames. A failed ASSERT below leaves just this lambda, and the
    // test carries on after the call.
    game->GoToLevel(index);
    for (int frame = 0; frame < 3 && game->IsLevelSwitchPending(); ++frame) {
      fakeNow += 20.0;
      game->RunFrame();
    }
    ASSERT_EQ(game->GetCurrentLevelIndex(), index);
  };
  switchTo(1);
  auto now = Pictures();
  // common, level0 and level1. The size is checked before operator[] is used, since that would add
  // a null entry for a missing name.
  EXPECT_EQ(now.size(), 3u);
  EXPECT_EQ(now["common.png"], first.at("common.png"));
  EXPECT_EQ(now["level0.png"], first.at("level0.png"));  // kept, unused

  switchTo(2);
  now = Pictures();
  // common, level1 and level2: the level just left and the current one, with the shared picture
  // counted once.
  EXPECT_EQ(now.size(), 3u);
  EXPECT_EQ(now.count("level0.png"), 0u);  // two switches back and unused
  EXPECT_EQ(now["common.png"], first.at("common.png"));
  // Level 1 is no longer current, so this address belongs to a picture that is merely being kept.
  const Renderer::ITexture* one = now.at("level1.png");

  switchTo(1);
  now = Pictures();
  EXPECT_EQ(now["level1.png"], one);  // back to the level just left: nothing reloaded
  EXPECT_EQ(now.count("level2.png"), 1u);
  EXPECT_EQ(now.size(), 3u);

  game->Shutdown();
  // Shutdown must release the kept pictures as well as those of the current level.
  EXPECT_TRUE(Pictures().empty());
}

}  // namespace game_test
}  // namespace
