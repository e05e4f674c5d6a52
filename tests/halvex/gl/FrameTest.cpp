// The game's frame chain, deferred level switches with their tear-down, the
// contact callback, the sound listener and viewports, with the game's
// window and engines (Xvfb) and a fake clock.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionResults.h"
#include "collision2d/Collision_DynamicObject.h"
#include "core/Core_Time.h"
#include "engine/Engine_Node.h"
#include "engine/Engine_RenderQueue.h"
#include "engine/Engine_ScreenObject.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_LevelFactory.h"
#include "halvex/Halvex_Viewport.h"
#include "physics2d/Physics2D_Contact.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"
#include "sound/Sound_SoundEngine.h"
#include "tests/halvex/gl/GlGameSupport.h"

namespace {
namespace frame_test {

using Halvex::FrameStage;

// Runs a small game one RunFrame at a time and checks what happened, in order, through one shared
// list of strings. The stage recorder and the test's own level, objects, node, factory and game
// append to this list, so engine steps and game hooks line up in a single sequence. FrameTest
// installs a fake clock and the recorder, Start brings the game to the point where the next frame
// runs an update, and Frame clears the list, runs one frame and returns a copy. The contact tests
// write collision results by hand and then call the physics engine's PostCollisionUpdate directly,
// outside a frame.
std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}
void Note(const std::string& entry) { Journal().push_back(entry); }

// In milliseconds: a step of 40.0 comes back as a dt of 0.040. Hooks that move it while a frame
// runs (workMs, buildMs) make that work appear to take time.
double fakeNow = 0.0;
double FakeClock() { return fakeNow; }

// Steps as "s1" .. "s22", the contact callback's two marks and the end.
class StageRecorder : public Halvex::FrameProbe {
public:
  void OnStage(FrameStage stage) override {
    switch (stage) {
      case FrameStage::kFrameEnd: Note("end"); break;
      case FrameStage::kContactCallback: Note("callback"); break;
      case FrameStage::kContactSolve: Note("solve"); break;
      case FrameStage::kLayers: Note("layers"); break;
      case FrameStage::kListener: Note("listener"); break;
      case FrameStage::kPasses: Note("passes"); break;
      case FrameStage::kSwitchEngines: Note("switch: engines"); break;
      case FrameStage::kSwitchInput: Note("switch: input"); break;
      case FrameStage::kSwitchBuild: Note("switch: build"); break;
      case FrameStage::kSwitchStart: Note("switch: start"); break;
      case FrameStage::kSwitchEnd: Note("switch: end"); break;
      // The mark carries the enumerator's own value, and the expected lists spell these numbers
      // out. Renumbering the enum, or adding a stage without a case here, changes the journal the
      // tests compare with.
      default: Note("s" + std::to_string(static_cast<int>(stage)));
    }
  }
};

// Leaves a mark for each hook the frame calls on a game object. The onUpdate function lets a test
// run its own code inside the object's update, after the mark.
class ChainObject : public Halvex::GameObject {
public:
  void OnStart() override { Note("object start"); }
  void OnEnd() override { Note("object end"); }
  void Update(float dt) override {
    Note("object update");
    if (onUpdate) onUpdate(dt);
  }
  void UpdatePass2(float) override { Note("object pass2"); }
  void UpdatePass3(float) override { Note("object pass3"); }
  void ReleaseResources() override {
    // The mark is made before the base class releases anything, and not for an object that is
    // already destroyed, so a repeated release adds no second entry to the tear-down lists.
    if (!IsDestroyed()) Note("object release");
    GameObject::ReleaseResources();
  }
  std::function<void(float)> onUpdate;
};

// Marks its start and end with its index, which tells the old level from the new one in a switch.
// The two functions run after the mark, and tests use them to make requests from inside a running
// switch.
class ChainLevel : public Halvex::Level {
public:
  explicit ChainLevel(std::uint32_t index) : index_(index) {}
  void OnStart() override {
    Note("level start " + std::to_string(index_));
    if (onStart) onStart();
  }
  void OnEnd() override {
    Note("level end " + std::to_string(index_));
    if (onEnd) onEnd();
  }
  void Update(float) override { Note("level update"); }
  std::function<void()> onStart, onEnd;

private:
  std::uint32_t index_;
};

// A leaf the scene graph updates and draws.
class SeenNode : public Engine::Node {
public:
  // The mark comes from the scene graph's update, apart from RenderTree's. An undrawn frame must
  // still give "node update" while "node drawn" is missing, and the draw interval test relies on
  // that difference.
  SeenNode() { SetUpdateCallback([](Engine::Node&, float) { Note("node update"); }); }
  void RenderTree() override { Note("node drawn"); }
};

// Empty entries in the engine's list are not counted, so the result can be smaller than the list's
// size.
std::size_t BodyCount(Physics2D::PhysicsEngine& engine) {
  const auto& bodies = engine.GetRigidBodyList();
  return static_cast<std::size_t>(std::count_if(bodies.begin(), bodies.end(), [](const auto& b) { return b; }));
}

class ChainFactory : public Halvex::LevelFactory {
public:
  explicit ChainFactory(std::uint32_t count) : count_(count) {}
  std::uint32_t GetLevelsCount() override { return count_; }
  // Builds the same small level for each index. The order of creation matters: objects take their
  // ids as they are made, so the camera gets 0 and the ChainObject 1, which the restart test
  // checks. The counter is noted before either exists.
  Halvex::Level* CreateLevel(std::uint32_t index) override {
    Halvex::Game* game = Halvex::Game::GetInstance();
    Note("build " + std::to_string(index) + " ids from " + std::to_string(Halvex::GameObject::GetIDCounter()));
    auto* level = new ChainLevel(index);
    // GetLevelIndex looks for this same name, and the background test needs "level0" to match a
    // folder on disk.
    level->SetName(("level" + std::to_string(index)).c_str());
    lastLevel = level;
    auto* layer = new Halvex::Layer(3.0f);
    layer->SetCollisionProperties(Math::Vector2D(-200, -200), 400, 400, 50);
    level->AddLayer(layer);
    auto* camera = new Halvex::Camera(45.0f);
    // Together with the layer's depth of 3 this gives the sound listener's expected place, (12,
    // 34, 3), so these numbers change along with the listener test.
    camera->SetPosition(12, 34);
    layer->AddGameObject(camera);
    auto* object = new ChainObject();
    object->SetName("a");
    object->GetNode()->AddChild(Core::SmartPtr<Engine::Node>(new SeenNode()));
    layer->AddGameObject(object);
    lastObject = object;
    lastCamera = camera;
    auto* viewport = new Halvex::Viewport(0, 0, 160, 120);
    viewport->SetCamera(camera);
    level->AddViewport(viewport);
    auto* actor = new Collision2D::CollisionActor();
    // Gives the tear-down a collision asset to remove: the count must be 0 when the factory is
    // reset and 1 again after the next build.
    game->AddCollisionAssets(actor);
    fakeNow += buildMs;  // time the build takes
    // Runs once the level is complete but before the game starts it, so a test can still set the
    // level's onStart here.
    if (onBuild) onBuild(*level);
    return level;
  }
  // What the tear-down has left behind when the factory is asked to forget.
  void Reset() override {
    Halvex::Game* game = Halvex::Game::GetInstance();
    // Records the state at the moment of the call, which pins the tear-down's order: level, assets
    // and bodies must be gone by now. In a switch from 0 to 1 the text ends in "index 1", so the
    // index has already moved; in an unload before a load it stays at 0.
    Note("factory reset: level " + std::string(game->GetCurrentLevel() ? "kept" : "gone") + ", assets " +
         std::to_string(game->GetCollisionAssets().size()) + ", bodies " +
         std::to_string(BodyCount(*game->GetPhysicsEngine())) + ", index " +
         std::to_string(game->GetCurrentLevelIndex()));
  }
  // On a name that matches no level, index is left untouched and false is returned, which makes
  // GoToLevel("nowhere") ask for no switch.
  bool GetLevelIndex(const Core::String& name, std::uint32_t& index) override {
    for (std::uint32_t i = 0; i < count_; ++i) {
      if (name == ("level" + std::to_string(i)).c_str()) {
        index = i;
        return true;
      }
    }
    return false;
  }

  // Plain pointers to the latest build, holding no reference. A frame that switches levels
  // replaces them, so read them again after such a frame instead of keeping a copy.
  ChainLevel* lastLevel = nullptr;
  ChainObject* lastObject = nullptr;
  Halvex::Camera* lastCamera = nullptr;
  double buildMs = 0.0;
  std::function<void(ChainLevel&)> onBuild;

private:
  std::uint32_t count_;
};

class ChainGame : public HalvexTest::SmallGame {
public:
  using SmallGame::SmallGame;
  void OnGameStart() override { Note("game start"); }
  void OnGameEnd() override { Note("game end"); }
  void PreUpdate(float dt) override {
    Note("pre-update");
    lastDt = dt;
    // Moves the clock inside the frame, so the time counts toward this frame's own length.
    fakeNow += workMs;
  }
  void PostCollisionUpdate(float) override { Note("post-collision"); }
  bool FilterCollision(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction) override {
    Note("filter");
    EXPECT_FLOAT_EQ(*restitution, 0.3f);
    EXPECT_FLOAT_EQ(*friction, 0.5f);
    // With oneWay set, each call ends by raising the flag, so this check in the following call
    // proves that the callback lowered it in between.
    EXPECT_FALSE(Halvex::GetOneWayCollision());
    offers.push_back({a, b});
    if (oneWay) Halvex::SetOneWayCollision(true);
    return accept;
  }
  // Negative until the first update, a value no measured frame gives.
  float lastDt = -1.0f;
  double workMs = 0.0;  // what each update's work takes on the fake clock
  bool oneWay = false;
  bool accept = true;
  std::vector<std::pair<Halvex::GameObject*, Halvex::GameObject*>> offers;
};

class FrameTest : public ::testing::Test {
protected:
  void SetUp() override {
    // GTEST_SKIP returns from this function alone, so a derived SetUp has to ask IsSkipped()
    // before it goes on. TearDown still runs after a skip, which is why it tests game for null.
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    Journal().clear();
    // The counter is shared by the whole process; without the reset, ids would go on from the test
    // before and "ids from 0" would fail.
    Halvex::GameObject::ResetIDCounter();
    fakeNow = 1000.0;
    Core::SetClock(&FakeClock);
    Halvex::Game::SetFrameProbe(&probe);
  }
  void TearDown() override {
    // The game class keeps this pointer statically while the probe is a member of the fixture, so
    // it has to be taken back before the fixture is destroyed. Doing it first also keeps Shutdown
    // from adding marks.
    Halvex::Game::SetFrameProbe(nullptr);
    if (game) game->Shutdown();
    // The game goes before the factory it was built with, and the real clock returns last, after
    // both are gone.
    game.Reset();
    factory.Reset();
    Core::SetClock(nullptr);
  }

  // Leaves the game ready for its first update. The build happens at 1000 ms; the second frame, at
  // 1016, runs no update but measures 16 ms, which the next frame uses as its dt of 0.016.
  void Start(std::uint32_t levels, std::uint32_t first) {
    factory = new ChainFactory(levels);
    game = new ChainGame(factory.Get(), first);
    game->RunFrame();  // builds
    fakeNow += 16.0;
    game->RunFrame();  // dt of the building frame: 0, no update
    fakeNow += 16.0;
  }

  // One frame with the clock moved on afterwards; answers its journal.
  std::vector<std::string> Frame() {
    Journal().clear();
    game->RunFrame();
    fakeNow += 16.0;
    return Journal();
  }

  // Works on its own copy, so the caller's journal stays whole. rfind with position 0 matches at
  // the start of an entry and nowhere else, which makes this a prefix test.
  static std::vector<std::string> Without(std::vector<std::string> journal, const std::string& prefix) {
    journal.erase(std::remove_if(journal.begin(), journal.end(),
                                 [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }),
                  journal.end());
    return journal;
  }

  StageRecorder probe;
  Core::SmartPtr<ChainFactory> factory;
  Core::SmartPtr<ChainGame> game;
};

TEST_F(FrameTest, TheFirstFrameBuildsAndStartsWithoutAnUpdate) {
  factory = new ChainFactory(2);
  game = new ChainGame(factory.Get(), 1);
  game->RunFrame();
  // The building frame leaves no stage marks at all. The level is built before the game's start
  // hook runs, and started after it.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"build 1 ids from 0", "game start", "level start 1"}));
  // A frame that measured 0 ms runs no update either.
  Journal().clear();
  game->RunFrame();
  EXPECT_TRUE(Journal().empty());
  fakeNow += 40.0;
  game->RunFrame();  // the frame before took 0 ms
  // Not even "s1" is marked: a frame whose dt is 0 runs none of its steps.
  EXPECT_TRUE(Journal().empty());
  fakeNow += 25.0;
  game->RunFrame();
  // A frame uses the time measured by the frame before it. The 40 ms added before the third frame
  // reach the fourth as 0.040, and the 25 ms added before the fourth reach the fifth as 0.025.
  EXPECT_FLOAT_EQ(game->lastDt, 0.040f);
  fakeNow += 10.0;
  game->RunFrame();
  EXPECT_FLOAT_EQ(game->lastDt, 0.025f);
}

TEST_F(FrameTest, AFrameRunsTheTwentyTwoStepsInOrder) {
  Start(1, 0);
  const std::vector<std::string> expected = {
      "s1",         "s2",           "s3",           "s4",           "s5",    "s6",  "s7",
      "s8",         "s9",           "s10",          "pre-update",   "s11",   "level update", "layers",
      "object start", "object update", "listener", "passes", "object pass2", "object pass3", "s12", "s13", "s14",
      "post-collision",
      "s15",        "callback",     "solve",        "s16",          "s17",   "s18", "s19", "node update",
      "s20",        "s21",          "node drawn",   "s22",          "end"};
  EXPECT_EQ(Frame(), expected);
  // From the next frame on, the object is filed and only updates.
  std::vector<std::string> next = expected;
  // "object start" belongs to the object's first frame in its layer; every other entry must come
  // again in the same place.
  next.erase(std::find(next.begin(), next.end(), "object start"));
  EXPECT_EQ(Frame(), next);
}

TEST_F(FrameTest, TheListenerCameraPlacesTheSoundListenerEachFrame) {
  Start(1, 0);
  Frame();
  ASSERT_TRUE(factory->lastCamera->IsActiveListener());
  float x = 0, y = 0, z = 0;
  game->GetSoundEngine()->GetListenerPosition(x, y, z);
  EXPECT_EQ(x, 12.0f);
  EXPECT_EQ(y, 34.0f);
  EXPECT_EQ(z, 3.0f);  // the camera's layer depth
  // Without a listener the sound listener stays where it was.
  factory->lastCamera->ReleaseResources();
  factory->lastObject->onUpdate = [](float) {};
  // A position no camera here has, so anything the frame wrote to the listener would show.
  game->GetSoundEngine()->SetListenerPosition(-1, -2, -3);
  Frame();
  game->GetSoundEngine()->GetListenerPosition(x, y, z);
  EXPECT_EQ(x, -1.0f);
  EXPECT_EQ(z, -3.0f);
}

TEST_F(FrameTest, ASwitchWaitsForTheNextFrameAndTearsDownInOrder) {
  Start(3, 0);
  Frame();
  const std::uint32_t firstBodyObject = factory->lastObject->GetID();
  // Gives the tear-down a rigid body to remove; the factory's mark must then read "bodies 0".
  factory->lastObject->AddPhysicalProperties(Physics2D::MassProperties(1, 100, {}), 0);
  ASSERT_EQ(BodyCount(*game->GetPhysicsEngine()), 1u);
  EXPECT_GT(Halvex::GameObject::GetIDCounter(), firstBodyObject);

  game->GoToLevel(2u);
  // Next is counted from the current level, not from the pending one: 0 + 1 = 1. Counted from the
  // pending 2 it would be 3, past the last level.
  game->GoToNextLevel();  // the last request wins: 1
  EXPECT_EQ(game->GetCurrentLevelIndex(), 0u);  // nothing happens before the frame
  ChainLevel* old = factory->lastLevel;
  old->onEnd = [this] {
    // The new level is built later in the switch, so lastLevel still names the old one here.
    EXPECT_EQ(game->GetCurrentLevel(), factory->lastLevel);  // still current during OnEnd
  };
  factory->buildMs = 500.0;  // a slow build stays out of the next dt
  const std::vector<std::string> frame = Frame();
  const auto from = std::find(frame.begin(), frame.end(), "s5");
  const auto to = std::find(frame.begin(), frame.end(), "s6");
  // Were "s5" missing, from would be the end of the list and the range built below would run
  // backwards; the assertion stops the test before that.
  ASSERT_LT(from, to);
  const std::vector<std::string> expected = {
      "s5",
      "object end",  // every object's OnEnd
      "level end 0",
      "object release",  // the level's resources
      "switch: engines",  // collision, physics, sound
      "switch: input",
      "factory reset: level gone, assets 0, bodies 0, index 1",
      "switch: build",
      "build 1 ids from 0",
      "switch: start",
      "level start 1",
      "switch: end",
  };
  EXPECT_EQ(std::vector<std::string>(from, to), expected);
  EXPECT_EQ(game->GetCurrentLevelIndex(), 1u);
  EXPECT_FALSE(game->IsLevelSwitchPending());
  EXPECT_EQ(game->GetCollisionAssets().size(), 1u);
  EXPECT_EQ(game->GetCollisionEngine()->GetLayerCount(), 1u);  // the new level's only
  EXPECT_EQ(factory->lastCamera, Halvex::Camera::GetActiveListener());
  EXPECT_FLOAT_EQ(game->lastDt, 0.016f);
  Frame();
  EXPECT_FLOAT_EQ(game->lastDt, 0.016f);  // the 500 ms build is not in it
  factory->buildMs = 0.0;
}

TEST_F(FrameTest, RequestsRespectTheirBoundsAndTheSwitchHooksMayRetarget) {
  Start(3, 0);
  // Each update takes a little time, so the frame after a switch (which
  // restarts the frame's clock) still measures more than 0 ms.
  game->workMs = 1.0;
  game->GoToPreviousLevel();  // level 0: nothing
  EXPECT_FALSE(game->IsLevelSwitchPending());
  // With three levels the last valid index is 2, so 3 is the first one refused.
  game->GoToLevel(3u);
  game->GoToLevel(Core::String("nowhere"));
  EXPECT_FALSE(game->IsLevelSwitchPending());
  game->GoToLevel(Core::String("level2"));
  ASSERT_TRUE(game->IsLevelSwitchPending());
  // A request made by the old level's OnEnd changes the running switch.
  factory->lastLevel->onEnd = [this] { game->GoToLevel(1u); };
  Frame();
  // The request was for 2, so the target has to be read after the old level's OnEnd, not when the
  // switch begins.
  EXPECT_EQ(game->GetCurrentLevelIndex(), 1u);
  game->GoToNextLevel();
  // This is where the 1 ms of work is needed. The frame before made a switch, and had it measured
  // 0 ms, this one would run no steps, the switch in "s5" included.
  Frame();
  ASSERT_EQ(game->GetCurrentLevelIndex(), 2u);
  game->GoToNextLevel();  // the last: nothing
  EXPECT_FALSE(game->IsLevelSwitchPending());

  // One made by the new level's OnStart is lost when the switch ends.
  factory->onBuild = [this](ChainLevel& level) { level.onStart = [this] { game->GoToLevel(0u); }; };
  game->GoToPreviousLevel();
  Frame();
  // Keeps the level built by the restart below from asking for level 0 in its OnStart.
  factory->onBuild = nullptr;
  EXPECT_EQ(game->GetCurrentLevelIndex(), 1u);
  EXPECT_FALSE(game->IsLevelSwitchPending());

  // A restart builds the level anew, numbering objects from 0 again.
  const std::uint32_t counterBefore = Halvex::GameObject::GetIDCounter();
  game->RestartLevel();
  Journal().clear();
  Frame();
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "level end 1"), Journal().end());
  EXPECT_EQ(game->GetCurrentLevelIndex(), 1u);
  EXPECT_NE(std::find(Journal().begin(), Journal().end(), "build 1 ids from 0"), Journal().end());
  EXPECT_EQ(factory->lastCamera->GetID(), 0u);
  EXPECT_EQ(factory->lastObject->GetID(), 1u);
  // The same build numbered from 0 takes the same number of ids, so the counter ends where it
  // stood before.
  EXPECT_EQ(Halvex::GameObject::GetIDCounter(), counterBefore);
}

TEST_F(FrameTest, TheUnloadBeforeALoadTearsDownWithoutBuilding) {
  Start(2, 0);
  Frame();
  game->GoToLevel(1u);
  Journal().clear();
  game->PrepareForLoad();
  // The marks match a switch's tear-down but stop before "switch: build". The pending request for
  // level 1 is dropped, not carried out: the index stays 0.
  EXPECT_EQ(Journal(), (std::vector<std::string>{"object end", "level end 0", "object release", "switch: engines",
                                                 "switch: input", "factory reset: level gone, assets 0, bodies 0, index 0"}));
  EXPECT_EQ(game->GetCurrentLevel(), nullptr);
  EXPECT_FALSE(game->IsLevelSwitchPending());
  EXPECT_EQ(Halvex::GameObject::GetIDCounter(), 0u);
  EXPECT_EQ(Halvex::Camera::GetActiveListener(), nullptr);
}

// Packs the pixel as 0xRRGGBB and drops alpha, so full red reads as 255 << 16 = 0xff0000.
// glReadPixels counts y from the bottom of the window.
std::uint32_t PixelAt(int x, int y) {
  std::uint8_t rgba[4] = {};
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return static_cast<std::uint32_t>(rgba[0]) << 16 | static_cast<std::uint32_t>(rgba[1]) << 8 | rgba[2];
}

TEST_F(FrameTest, ADrawIntervalLeavesOutTheDrawingOfTheFramesBetween) {
  Start(1, 0);
  Frame();  // the object is filed
  Engine::RenderQueue* queue = Engine::RenderQueue::GetCurrent();
  ASSERT_NE(queue, nullptr);
  // What the HUD's controls queue in their update, every frame.
  Core::SmartPtr<Renderer::Effect> effect = new Renderer::Effect();
  factory->lastObject->onUpdate = [queue, effect](float) {
    Core::SmartPtr<Engine::TextRenderContext> quad = new Engine::TextRenderContext();
    quad->effect = effect;
    queue->AddScreenObject(Core::SmartPtr<Engine::ScreenObject>(quad.Get()));
  };
  Halvex::Level* level = game->GetCurrentLevel();
  level->GetViewport(0u)->SetClearColor(Math::Color(1, 0, 0, 1));
  // A fully drawn frame, kept as the model that each later journal is compared with once "node
  // drawn" is taken out.
  const std::vector<std::string> drawn = Frame();
  ASSERT_EQ(std::count(drawn.begin(), drawn.end(), "node drawn"), 1);
  std::uint32_t shown = 0xff0000u;
  EXPECT_EQ(PixelAt(10, 10), shown);

  struct Case {
    std::uint32_t interval;
    std::vector<bool> drawnFrames;  // the frames after the change
  };
  // Every list begins with true: the first frame after a change of interval is drawn. An interval
  // of 3 then draws frames 1, 4 and 7 of the seven.
  const Case cases[] = {{3, {true, false, false, true, false, false, true}},
                        {1, {true, true, true}},
                        {0, {true, true}},  // taken as 1
                        {2, {true, false, true, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE("one frame in " + std::to_string(c.interval));
    game->SetDrawInterval(c.interval);
    EXPECT_EQ(game->GetDrawInterval(), std::max<std::uint32_t>(c.interval, 1));
    for (std::size_t f = 0; f < c.drawnFrames.size(); ++f) {
      SCOPED_TRACE("frame " + std::to_string(f + 1));
      // A colour of its own for each frame: a frame left undrawn leaves the
      // picture of the last drawn one.
      const float shade = static_cast<float>(f % 2);
      level->GetViewport(0u)->SetClearColor(Math::Color(shade, 0, 1, 1));
      const std::vector<std::string> journal = Frame();
      EXPECT_EQ(game->IsFrameDrawn(), c.drawnFrames[f]);
      // The undrawn frame runs the same update, and the drawing steps are
      // still marked, with nothing done in them.
      EXPECT_EQ(Without(journal, "node drawn"), Without(drawn, "node drawn"));
      EXPECT_EQ(std::count(journal.begin(), journal.end(), "node drawn"), c.drawnFrames[f] ? 1 : 0);
      // shown changes with drawn frames alone. With an interval of 3, f = 0 draws blue; f = 1 sets
      // magenta but is not drawn, so the pixel must stay 0x0000ff; f = 3 is drawn and turns it
      // 0xff00ff.
      if (c.drawnFrames[f]) shown = f % 2 ? 0xff00ffu : 0x0000ffu;
      EXPECT_EQ(PixelAt(10, 10), shown);
      // Drawn or not, no frame's screen objects are left for the next.
      EXPECT_TRUE(queue->GetScreenObjects().empty());
    }
  }
}

// ---- The contact callback ----------------------------------------------------------

class ContactCallbackTest : public FrameTest {
protected:
  // Makes an object known to both engines: the collision side supplies the results that hits are
  // written to, the physics side the body a contact names. It is added to the layer but filed by
  // the next frame, so callers run Frame() before they use it.
  Core::SmartPtr<Halvex::GameObject> Body(const char* name, Math::Vector2D at) {
    Core::SmartPtr<Halvex::GameObject> object = new Halvex::GameObject();
    object->SetName(name);
    object->SetPosition(at);
    auto* dynamic = new Collision2D::DynamicObject();
    object->AddCollision(dynamic, layer->GetCollisionId());
    object->AddPhysicalProperties(Physics2D::MassProperties(1, 100, {}), 0);
    layer->AddGameObject(object.Get());
    return object;
  }

  // For objects that have been given a collision, as Body does; the pointer is not checked.
  static Collision2D::CollisionResults& Results(Halvex::GameObject& object) {
    return *object.GetCollisionResults().Get();
  }

  // A hit of a on b's circle with three intersected points.
  static void ThreePointHit(Halvex::GameObject& a, Halvex::GameObject& b) {
    Collision2D::CollisionResults& results = Results(a);
    Collision2D::DGEO_C& hit = results.geometricHits.UnderConstruction();
    // The hit names b twice, by its address stored as an integer and by its collision id.
    hit.owner = reinterpret_cast<Collision2D::OwnerValue>(&b);
    hit.id = b.GetCollisionId();
    hit.contactPosition = Math::Vector2D(1, 2);
    // The entry may have been used before, so its counts are cleared; otherwise old segments or
    // circles could join this hit.
    hit.lineSegments.ResetUsed();
    hit.circles.ResetUsed();
    Collision2D::CIR_C& circle = hit.circles.UnderConstruction();
    circle.numberOfIntersectedPoints = 3;
    for (int k = 0; k < 3; ++k) {
      // The points get x = 0, 1 and 2, so the test can tell which contact came from which point.
      circle.contactPoint[k] = Math::Vector2D(static_cast<float>(k), 0);
      circle.normal[k] = Math::Vector2D(0, 1);
    }
    circle.penetrationDistance = 0.5f;
    // The circle is committed into the hit before the hit is committed into the results; an entry
    // still under construction does not count as a hit.
    hit.CommitCircle();
    results.CommitGeometricHit();
  }

  void SetUp() override {
    FrameTest::SetUp();
    // Without this, a skip in the base SetUp would still lead on to Start, which opens the game's
    // window.
    if (IsSkipped()) return;
    Start(1, 0);
    Frame();
    layer = game->GetCurrentLevel()->GetLayer(0u);
    physics = game->GetPhysicsEngine();
  }

  Halvex::Layer* layer = nullptr;
  Physics2D::PhysicsEngine* physics = nullptr;
};

TEST_F(ContactCallbackTest, EveryIntersectedPointIsOneRuleCallAndOneContact) {
  Core::SmartPtr<Halvex::GameObject> a = Body("a", {0, 0}), b = Body("b", {5, 5});
  Frame();  // filed
  ThreePointHit(*a, *b);
  // The frame above ran the contact step too, so whatever it offered is cleared before counting.
  game->offers.clear();
  // Called directly so that the hand-written hits are used as they stand; a whole frame would run
  // its collision steps first.
  physics->PostCollisionUpdate(0.01f);
  ASSERT_EQ(game->offers.size(), 3u);
  for (const auto& offer : game->offers) {
    EXPECT_EQ(offer.first, a.Get());
    EXPECT_EQ(offer.second, b.Get());
  }
  const auto& contacts = physics->GetContacts();
  ASSERT_EQ(contacts.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(contacts[k]->GetBody1()->GetData(), a.Get());
    EXPECT_EQ(contacts[k]->GetBody2()->GetData(), b.Get());
    EXPECT_EQ(contacts[k]->GetUserFlag(), 1);
    EXPECT_EQ(contacts[k]->GetPoint().x, static_cast<float>(k));
    // On a's side the anchor is the hit's contactPosition, (1, 2), the same for all three points.
    EXPECT_EQ(contacts[k]->GetAnchor1().x, 1.0f);
    EXPECT_EQ(contacts[k]->GetAnchor2().x, 5.0f);  // b has no hit on a: its position
  }
}

TEST_F(ContactCallbackTest, TheOneWayFlagLeavesTheSecondBodyOut) {
  Core::SmartPtr<Halvex::GameObject> a = Body("a", {0, 0}), b = Body("b", {5, 5});
  Frame();
  ThreePointHit(*a, *b);
  game->oneWay = true;
  physics->PostCollisionUpdate(0.01f);
  game->oneWay = false;
  ASSERT_EQ(physics->GetContacts().size(), 3u);
  for (const auto& contact : physics->GetContacts()) {
    EXPECT_EQ(contact->GetBody1()->GetData(), a.Get());
    EXPECT_EQ(contact->GetBody2(), physics->GetOwnStaticBody());  // body id 0
    EXPECT_EQ(contact->GetAnchor2().x, 0.0f);
  }
  // The rule is still offered the pair once for each point; the flag changes the contact made from
  // it, not the offer.
  EXPECT_EQ(game->offers.size(), 3u);  // the flag was cleared before each
}

TEST_F(ContactCallbackTest, AStaticCircleHitPushesAgainstTheStaticBody) {
  Core::SmartPtr<Halvex::GameObject> a = Body("a", {0, 0});
  Frame();
  Collision2D::CollisionResults& results = Results(*a);
  Collision2D::CIR_C& circle = results.staticCircleHits.UnderConstruction();
  circle.numberOfIntersectedPoints = 2;
  circle.contactPosition = Math::Vector2D(7, 8);
  circle.contactPoint[0] = Math::Vector2D(1, 1);
  circle.contactPoint[1] = Math::Vector2D(2, 2);
  circle.normal[0] = circle.normal[1] = Math::Vector2D(1, 0);
  results.CommitStaticCircleHit();
  game->offers.clear();
  game->oneWay = true;  // plays no part with static geometry
  physics->PostCollisionUpdate(0.01f);
  game->oneWay = false;
  ASSERT_EQ(game->offers.size(), 2u);
  // Static geometry has no game object, so a collision rule must be ready for a null second
  // object.
  EXPECT_EQ(game->offers[0].second, nullptr);
  ASSERT_EQ(physics->GetContacts().size(), 2u);
  for (const auto& contact : physics->GetContacts()) {
    EXPECT_EQ(contact->GetUserFlag(), 0);
    EXPECT_EQ(contact->GetAnchor1().x, 7.0f);
    EXPECT_EQ(contact->GetAnchor2().x, 0.0f);
    EXPECT_EQ(contact->GetAnchor2().y, 0.0f);
    EXPECT_EQ(contact->GetBody2(), physics->GetOwnStaticBody());
  }
  // A refused contact is simply not made.
  game->accept = false;
  physics->PostCollisionUpdate(0.01f);
  game->accept = true;
  // The empty list also shows that the two contacts of the call before were dropped, not kept
  // beside the new ones.
  EXPECT_TRUE(physics->GetContacts().empty());
}

TEST_F(ContactCallbackTest, ABodyWithoutAnObjectIsSkipped) {
  Core::SmartPtr<Halvex::GameObject> a = Body("a", {0, 0}), b = Body("b", {5, 5});
  Frame();
  ThreePointHit(*a, *b);
  // As after a load that could not re-link a body to its object.
  physics->GetRigidBody(a->GetPhysicsId())->SetData(nullptr);
  game->offers.clear();
  physics->PostCollisionUpdate(0.01f);
  // The objects passed to the rule come from the bodies' data. With a's cleared, the rule is not
  // called, although b still has its object.
  EXPECT_TRUE(game->offers.empty());
  EXPECT_TRUE(physics->GetContacts().empty());
}

// ---- Viewports on screen -------------------------------------------------------------

TEST_F(FrameTest, AViewportWithoutACameraDrawsNothing) {
  Start(1, 0);
  Halvex::Level* level = game->GetCurrentLevel();
  Halvex::Viewport* full = level->GetViewport(0u);
  full->SetClearColor(Math::Color(1, 0, 0, 1));
  Core::SmartPtr<Halvex::Viewport> corner = new Halvex::Viewport(0, 0, 40, 40);
  corner->SetClearColor(Math::Color(0, 0, 1, 1));
  // Added after the full viewport, and drawn after it: once it has a camera, its blue covers the
  // red at (10, 10), while (100, 100) lies outside its 40 by 40 pixels.
  level->AddViewport(corner.Get());
  Frame();
  EXPECT_EQ(PixelAt(100, 100), 0xff0000u);
  EXPECT_EQ(PixelAt(10, 10), 0xff0000u);  // no camera: not even cleared
  corner->SetCamera(factory->lastCamera);
  Frame();
  EXPECT_EQ(PixelAt(10, 10), 0x0000ffu);
  EXPECT_EQ(PixelAt(100, 100), 0xff0000u);
}

TEST_F(FrameTest, ASavedBackgroundComesBackFromTheLevelsOwnFolder) {
  // A writable array, because mkdtemp replaces the X characters in place.
  char folder[] = "/tmp/halvex-frame-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string root = folder;
  const std::string levelFolder = root + "/Resources/Viewports Backgrounds/level0";
  ASSERT_TRUE(std::filesystem::create_directories(levelFolder));
  // The checks below look at the path and at whether a picture is set, not at pixels, so the file
  // does not have to hold a real image.
  std::ofstream(levelFolder + "/sky.png") << "not really a picture";
  Halvex::Game::SetDirectoryForTesting(root.c_str());

  Start(1, 0);
  Halvex::Viewport* viewport = game->GetCurrentLevel()->GetViewport(0u);
  EXPECT_TRUE(viewport->SetBackground((levelFolder + "/sky.png").c_str()));
  // Alone, without the level's layers before it, the record would bring the
  // camera's whole layer along; the background is what is looked at here.
  viewport->SetCamera(nullptr);
  Core::MemoryFile out;
  viewport->Save(out);  // the current level is "level0"
  Core::SmartPtr<Halvex::Viewport> loaded = new Halvex::Viewport();
  Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
  loaded->Load(in);
  EXPECT_FALSE(in.Failed());
  // The path was set with forward slashes and comes back with backslashes, put together from the
  // game's folder, the current level's name and the file name.
  EXPECT_EQ(loaded->GetBackground(), (root + "\\Resources\\Viewports Backgrounds\\level0\\sky.png").c_str());
  EXPECT_TRUE(loaded->HasBackgroundPicture());
  // The directory is static to the game, so it is set back for the tests that follow.
  Halvex::Game::SetDirectoryForTesting("");
  std::error_code ignored;
  // The overload with an error code does not throw, so a folder that cannot be removed does not
  // fail the test.
  std::filesystem::remove_all(root, ignored);
}

}  // namespace frame_test
}  // namespace
