// The level factory without a window: every level of the table laid out as
// the table says, the level names, the reset, the actors rebuilt for every
// request (also one past the table) and the stage rules by level index.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_Screens.h"
#include "game/brenlow_Stages.h"
#include "halvex/Halvex_Camera.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/Halvex_Viewport.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Internal_EngineSet.h"
#include "physics2d/Physics2D_PhysicsEngine.h"

namespace {

// Gives each test a fresh factory on its own collision, physics and network engines, with no
// window opened. The engines are reached through the global set in Halvex::Internal::Engines(), so
// SetUp fills that set before it makes the factory and TearDown empties it again.
class LevelFactoryTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The counter is static and outlives a test, so it is put back to zero here; otherwise a test
    // would start from whatever count the tests before it left.
    Collision2D::CollisionLayer::SetLayerCounter(0);
    collision = std::make_unique<Collision2D::CollisionEngine>();
    physics = new Physics2D::PhysicsEngine();
    network = std::make_unique<Halvex::HvxNet>();
    // The set takes plain pointers and the fixture's members keep the ownership. The two null
    // slots are engines these tests do without.
    Halvex::Internal::Engines() = {collision.get(), physics.Get(), nullptr, network.get(), nullptr};
    factory = new Brenlow::MyLevelFactory();
  }
  void TearDown() override {
    // The factory goes first, while the engines are still registered. The set is emptied next,
    // before the engines are destroyed, so it never holds a pointer to a dead one.
    factory.Reset();
    Halvex::Internal::Engines() = {};
    network.reset();
    physics.Reset();
    collision.reset();
  }

  std::unique_ptr<Collision2D::CollisionEngine> collision;
  Core::SmartPtr<Physics2D::PhysicsEngine> physics;
  std::unique_ptr<Halvex::HvxNet> network;
  Core::SmartPtr<Brenlow::MyLevelFactory> factory;
};

// One row per level. A row with three layers leaves layers[3] out, which makes it null, and the
// test reads the layer count from that.
struct Expected {
  const char* name;
  const char* levelClass;
  const char* layers[4];
  float z[4];
  float extents[4][4];  // x, y, width, height per layer
};

// Both boxes are centred on the origin: S runs from -400 to 400 and from -300 to 300, L from -512
// to 512 and from -384 to 384.
constexpr float S[4] = {-400, -300, 800, 600};
constexpr float L[4] = {-512, -384, 1024, 768};

// Macros, because one array cannot initialise a row of another; each expands to the braced list
// that a row of extents needs.
#define SMALL {S[0], S[1], S[2], S[3]}
#define LARGE {L[0], L[1], L[2], L[3]}
#define BG {-1600, -3000, 8000, 6000}

// The position of a row is its level index, so the order matters. In every stage row the last
// layer's z lies 927.058 above the play layer's: 927.158 goes with 0.1 and 927.058 with 0. That
// distance equals 384 / tan(22.5 degrees), half of L's height over the tangent of half the 45
// degree field of view checked below; 724.264 is the same with S's 300.
const Expected kLevels[] = {
    {"menu", "Halvex::Level", {"menu_HUD", "layer1", "layer2"}, {0, 0, 724.264f}, {SMALL, SMALL, SMALL}},
    {"level11", "Halvex::Level", {"level11_HUD", "play_layer", "background_layer", "cam_layer"}, {0, 0, -10, 927.058f},
     {SMALL, {-8000, -891, 16000, 8890}, {-4000, -3000, 10400, 6000}, SMALL}},
    {"level12", "Halvex::Level", {"level12_HUD", "play_layer", "background_layer", "cam_layer"}, {0, 0, -10, 927.058f},
     {SMALL, {-8002, -5880, 25869, 6284}, BG, SMALL}},
    {"level13", "Halvex::Level", {"level13_HUD", "play_layer", "background_layer", "cam_layer"},
     {0, 0.1f, -10, 927.158f}, {SMALL, {-8000, -5880, 23000, 6465}, BG, SMALL}},
    {"win1", "WinClass", {"win1_HUD", "layer1", "layer2"}, {0, 0, 724.264f}, {SMALL, SMALL, SMALL}},
    {"level21", "Halvex::Level", {"level21_HUD", "play_layer", "background_layer", "cam_layer"},
     {0, 0.1f, -10, 927.158f}, {SMALL, {-8000, -5880, 16000, 6465}, BG, SMALL}},
    {"level22", "Halvex::Level", {"level22_HUD", "play_layer", "background_layer", "cam_layer"},
     {0, 0.1f, -10, 927.158f}, {LARGE, {-8000, -5880, 16018, 6701}, BG, LARGE}},
    {"level23", "Halvex::Level", {"level23_HUD", "play_layer", "background_layer", "cam_layer"},
     {0, 0.1f, -10, 927.158f}, {LARGE, {-8000, -5880, 16000, 6524}, BG, LARGE}},
    {"win2", "WinClass", {"win2_HUD", "layer1", "layer2"}, {0, 0, 724.264f}, {LARGE, LARGE, LARGE}},
    {"level31", "Halvex::Level", {"level31_HUD", "play_layer", "background_layer", "cam_layer"},
     {0, 0.1f, -10, 927.158f}, {LARGE, {-8000, -5880, 16003, 6664}, BG, LARGE}},
    {"level32", "Halvex::Level", {"level32_HUD", "play_layer", "background_layer", "cam_layer"},
     {0, 0.1f, -10, 927.158f}, {LARGE, {-8000, -5880, 16000, 6524}, BG, LARGE}},
    {"win3", "WinClass", {"win3_HUD", "layer1", "layer2"}, {0, 0, 724.264f}, {LARGE, LARGE, LARGE}},
    {"credits", "CreditsClass", {"credits_HUD", "layer1", "layer2"}, {0, 0, 927.058f}, {LARGE, LARGE, LARGE}},
    {"intro", "IntroClass", {"intro_HUD", "layer1", "layer2"}, {0, 0, 927.058f}, {LARGE, LARGE, LARGE}},
};

TEST_F(LevelFactoryTest, EveryLevelIsLaidOutAsItsRowSays) {
  // Fatal, because the loop below runs over 14 indices, the number of rows in kLevels. A level
  // added to the factory needs a row here and a new count.
  ASSERT_EQ(factory->GetLevelsCount(), 14u);
  for (std::uint32_t i = 0; i < 14; ++i) {
    const Expected& want = kLevels[i];
    SCOPED_TRACE(want.name);
    // Reset empties the factory's slots between rows. win1, with three layers, comes right after
    // level13, which filled layers[3], and the check further down wants that slot null.
    if (i > 0) factory->Reset();
    Core::SmartPtr<Halvex::Level> level = factory->CreateLevel(i);
    ASSERT_TRUE(level);
    EXPECT_EQ(factory->levels[i], level.Get());
    EXPECT_EQ(level->GetName(), want.name);
    EXPECT_STREQ(level->GetClassName(), want.levelClass);
    EXPECT_FALSE(level->GetClearBackBuffer());
    // Four layers for a stage, three for the menu and the screens.
    const std::uint32_t layers = want.layers[3] ? 4 : 3;
    ASSERT_EQ(level->GetLayersCount(), layers);
    for (std::uint32_t k = 0; k < layers; ++k) {
      SCOPED_TRACE(k);
      Halvex::Layer* layer = level->GetLayer(k);
      EXPECT_EQ(factory->layers[k], layer);
      EXPECT_EQ(layer->GetName(), want.layers[k]);
      EXPECT_EQ(layer->GetIndex(), k);
      // Compared with a tolerance of a few units in the last place, as z values like 724.264 have
      // no exact float form. The origin below is compared exactly: its numbers are whole and small
      // enough for a float to hold.
      EXPECT_FLOAT_EQ(layer->GetZOrder(), want.z[k]);
      EXPECT_EQ(layer->GetCollisionOrigin(), Math::Vector2D(want.extents[k][0], want.extents[k][1]));
      EXPECT_EQ(layer->GetCollisionWidth(), static_cast<std::int32_t>(want.extents[k][2]));
      EXPECT_EQ(layer->GetCollisionHeight(), static_cast<std::int32_t>(want.extents[k][3]));
      EXPECT_EQ(layer->GetCollisionCellSize(), 100);
      EXPECT_FLOAT_EQ(layer->GetScaleX(), 1.0f);
      EXPECT_FLOAT_EQ(layer->GetRotation(), 0.0f);
    }
    if (layers == 3) {
      EXPECT_EQ(factory->layers[3], nullptr);
    }
    // The camera in the last layer, one viewport on it.
    Halvex::Camera* camera = factory->cameras[i];
    ASSERT_NE(camera, nullptr);
    // Only the stages have CameraClass; the three-layer levels have the engine's plain camera.
    const bool stage = layers == 4;
    EXPECT_STREQ(camera->GetClassName(), stage ? "CameraClass" : "Halvex::Camera");
    EXPECT_EQ(camera->GetName(), "camera0");
    EXPECT_EQ(camera->GetPosition(), Math::Vector2D(0, 0));
    EXPECT_FLOAT_EQ(camera->GetFOV(), 45.0f);
    EXPECT_EQ(camera->GetLayer(), level->GetLayer(layers - 1));
    ASSERT_EQ(level->GetViewportsCount(), 1u);
    Halvex::Viewport* viewport = level->GetViewport(0);
    EXPECT_EQ(factory->viewport, viewport);
    EXPECT_EQ(viewport->GetCamera(), camera);
    EXPECT_EQ(viewport->GetPositionX(), 0);
    EXPECT_EQ(viewport->GetPositionY(), 0);
    // The viewport is 1024 by 768 in every row, also where the layers use the smaller box S.
    EXPECT_EQ(viewport->GetWidth(), 1024);
    EXPECT_EQ(viewport->GetHeight(), 768);
    const Math::Color& grey = viewport->GetClearColor();
    EXPECT_FLOAT_EQ(grey.r, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(grey.g, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(grey.b, 64.0f / 255.0f);
    EXPECT_FLOAT_EQ(grey.a, 1.0f);
    // Runs while the engines are still registered, before the SmartPtr goes out of scope at the
    // end of this pass.
    level->ReleaseResources();
  }
}

TEST_F(LevelFactoryTest, LevelNamesAreMatchedExactly) {
  const char* const names[] = {"menu", "level11", "level12", "level13", "win1", "level21", "level22",
                               "level23", "win2", "level31", "level32", "win3", "credits", "intro"};
  for (std::uint32_t i = 0; i < 14; ++i) {
    // 99 is no valid index, so a lookup that returns true without writing the result fails.
    // Starting from 0 would let "menu" pass that way.
    std::uint32_t index = 99;
    EXPECT_TRUE(factory->GetLevelIndex(names[i], index));
    EXPECT_EQ(index, i);
  }
  // Near misses: another case, a trailing space, nothing at all, a mere prefix and a trailing
  // newline. A failed lookup must also leave the caller's index alone, hence the check that 77 is
  // still there.
  for (const char* bad : {"Menu", "level11 ", "", "level1", "intro\n"}) {
    std::uint32_t index = 77;
    EXPECT_FALSE(factory->GetLevelIndex(bad, index)) << bad;
    EXPECT_EQ(index, 77u);
  }
}

TEST_F(LevelFactoryTest, EveryRequestRebuildsTheActorsAndResetKeepsThem) {
  // Past the table: the actors are rebuilt, no level comes back.
  EXPECT_EQ(factory->CreateLevel(14), nullptr);
  // A copy of the pointers. They are followed only before the next CreateLevel, since that request
  // rebuilds the actors.
  const auto first = factory->collisionActors;
  for (auto* actor : first) ASSERT_NE(actor, nullptr);
  EXPECT_EQ(first[25]->GetAnimationCount(), 4u);
  Core::SmartPtr<Halvex::Level> level = factory->CreateLevel(1);
  ASSERT_TRUE(level);
  // Still 4 after a second request: animations added once more to the same actor would make 8.
  EXPECT_EQ(factory->collisionActors[25]->GetAnimationCount(), 4u);
  const auto second = factory->collisionActors;
  factory->Reset();
  // Compares the pointers themselves, so Reset must leave the same actors in the same slots, while
  // everything that belongs to a level is cleared below.
  EXPECT_EQ(factory->collisionActors, second);
  for (auto* layer : factory->layers) EXPECT_EQ(layer, nullptr);
  for (auto* camera : factory->cameras) EXPECT_EQ(camera, nullptr);
  EXPECT_EQ(factory->viewport, nullptr);
  for (auto* kept : factory->levels) EXPECT_EQ(kept, nullptr);
  EXPECT_TRUE(factory->GetKept().empty());
  // The level is still alive after Reset because the local SmartPtr holds it; the factory has only
  // dropped its own pointers.
  level->ReleaseResources();
}

TEST_F(LevelFactoryTest, EachStageHasItsOwnRuleAndTheScreensNone) {
  // Ordered by level index like kLevels, with null at the menu (0), the win screens (4, 8, 11),
  // the credits (12) and the intro (13).
  const Brenlow::CollisionFilterFunction rules[] = {
      nullptr, Brenlow::FilterCollisionLevel11, Brenlow::FilterCollisionLevel12, Brenlow::FilterCollisionLevel13,
      nullptr, Brenlow::FilterCollisionLevel21, Brenlow::FilterCollisionLevel22, Brenlow::FilterCollisionLevel23,
      nullptr, Brenlow::FilterCollisionLevel31, Brenlow::FilterCollisionLevel32, nullptr,
      nullptr, nullptr};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(Brenlow::GetStageCollisionRule(i), rules[i]) << i;
  // The index is signed, so both sides of the table are tried; each must give null, the same
  // answer as for a screen.
  EXPECT_EQ(Brenlow::GetStageCollisionRule(-1), nullptr);
  EXPECT_EQ(Brenlow::GetStageCollisionRule(14), nullptr);
}

TEST_F(LevelFactoryTest, TheScreenLevelClassesAreCreatableByName) {
  // The same class names that kLevels expects of the win, credits and intro rows. Asking the new
  // object for its class name shows that the name led to the right class and not just to some
  // object.
  for (const char* name : {"WinClass", "CreditsClass", "IntroClass"}) {
    Core::SmartPtr<Core::Object> object = Core::CreateObject(name);
    ASSERT_TRUE(object) << name;
    EXPECT_STREQ(object->GetClassName(), name);
  }
}

}  // namespace
