// Stage level11 built from its data files on the real engine: what its
// layers hold after the build, what the first update leaves, its static
// geometry, and its collision rules reached through the game at index 1.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_CollisionActorTable.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_HelpClass.h"
#include "game/brenlow_LevelFactory.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"
#include "tests/game/GameDriverSupport.h"

namespace {

constexpr std::uint32_t kLevel11 = 1;

std::string Name(Halvex::GameObject* o) { return std::string(o->GetName().data(), o->GetName().size()); }

bool IsHud(Halvex::GameObject* o) {
  if (auto* sprite = dynamic_cast<Halvex::Sprite*>(o)) return sprite->IsHUDObject();
  if (auto* text = dynamic_cast<Halvex::Text*>(o)) return text->IsHUDObject();
  return false;
}

std::string Number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// One object's observable settings, one line.
std::string Describe(Halvex::GameObject* o) {
  std::string s = std::string(o->GetClassName()) + " " + Name(o);
  s += " at " + Number(o->GetPosition().x) + "," + Number(o->GetPosition().y);
  s += " z=" + Number(o->GetZOrder()) + " opacity=" + Number(o->GetOpacity());
  if (auto* sprite = dynamic_cast<Halvex::Sprite*>(o)) {
    s += " actor=" + std::to_string(sprite->GetCollisionActorIndex());
    s += " anim=" + std::to_string(sprite->GetCurrentAnimationIndex());
    s += " frame=" + std::to_string(sprite->GetCurrentFrameIndex());
    s += sprite->IsPlaying() ? " playing" : " stopped";
    s += sprite->GetLoop() ? " loop" : "";
    s += sprite->GetFlipHorizontal() ? " fliph" : "";
    s += sprite->GetFlipVertical() ? " flipv" : "";
    if (auto* c = o->GetCollisionObject()) s += " collision z=" + std::to_string(c->GetZCollision());
  } else if (auto* text = dynamic_cast<Halvex::Text*>(o)) {
    s += " text=" + std::string(text->GetText().data(), text->GetText().size());
  } else if (auto* sound = dynamic_cast<Halvex::Sound*>(o)) {
    s += " volume=" + Number(sound->GetVolume());
    s += sound->GetLooping() ? " looping" : "";
  }
  s += o->GetPhysicsId() != 0 ? " body" : "";
  s += IsHud(o) ? " hud" : "";
  return s;
}

std::vector<Halvex::GameObject*> Held(Halvex::Layer* layer) {
  std::vector<Halvex::GameObject*> held;
  layer->GetHeldObjects(held);
  return held;
}

// The level11 layout filled by its own builders, on a factory of the test's
// (the game's level switch is not involved, so no update has run yet).
class Level11BuildTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    driver = std::make_unique<GameTest::GameDriver>();
    driver->Frame();
    factory = new Brenlow::MyLevelFactory();
  }
  void TearDown() override {
    ReleaseLevel();
    factory.Reset();
    driver.reset();
  }
  void ReleaseLevel() {
    if (level) level->ReleaseResources();
    level.Reset();
  }
  void Build() {
    ReleaseLevel();
    factory->Reset();
    level = factory->CreateLevel(kLevel11);
    ASSERT_NE(level.Get(), nullptr);
  }
  std::vector<std::string> DescribeAll() {
    std::vector<std::string> all;
    for (std::uint32_t k = 0; k < 4; ++k) {
      for (Halvex::GameObject* o : Held(factory->layers[k])) all.push_back(std::to_string(k) + " " + Describe(o));
    }
    return all;
  }
  template <typename T>
  T* Only(std::uint32_t layer, const char* name) {
    T* found = nullptr;
    int count = 0;
    for (Halvex::GameObject* o : Held(factory->layers[layer])) {
      if (Name(o) != name) continue;
      ++count;
      found = dynamic_cast<T*>(o);
    }
    EXPECT_EQ(count, 1) << name;
    return found;
  }

  std::unique_ptr<GameTest::GameDriver> driver;
  Core::SmartPtr<Brenlow::MyLevelFactory> factory;
  Core::SmartPtr<Halvex::Level> level;
};

TEST_F(Level11BuildTest, LayersHoldTheStageObjectsByNameWithTheirCollisionBodiesAndHudFlags) {
  Build();
  const std::vector<Halvex::GameObject*> hud = Held(factory->layers[0]), play = Held(factory->layers[1]),
                                         background = Held(factory->layers[2]), camera = Held(factory->layers[3]);
  EXPECT_EQ(hud.size(), 15u);
  EXPECT_EQ(play.size(), 72u);
  EXPECT_EQ(background.size(), 1u);
  ASSERT_EQ(camera.size(), 1u);
  EXPECT_EQ(Name(camera[0]), "camera0");

  std::map<std::string, int> names;
  for (Halvex::GameObject* o : play) ++names[Name(o)];
  const std::map<std::string, int> repeated = {{"spike", 12}, {"box", 7},  {"ice", 4},  {"sprite0", 6},
                                               {"sprite1", 3}, {"fall", 2}, {"fall1", 2}};
  for (const auto& [name, count] : names) {
    const auto found = repeated.find(name);
    EXPECT_EQ(count, found == repeated.end() ? 1 : found->second) << name;
  }
  EXPECT_EQ(names.size(), 72u - (12 + 7 + 4 + 6 + 3 + 2 + 2) + repeated.size());

  // Boxes: red (animation 0) and blue (animation 1) at their places.
  std::set<std::string> boxes;
  for (Halvex::GameObject* o : play) {
    if (Name(o) != "box") continue;
    auto* box = dynamic_cast<Halvex::Sprite*>(o);
    ASSERT_NE(box, nullptr);
    boxes.insert(std::to_string(box->GetCurrentAnimationIndex()) + " " + Number(o->GetPosition().x) + "," +
                 Number(o->GetPosition().y));
  }
  EXPECT_EQ(boxes, (std::set<std::string>{"0 -898,-698", "0 -77,-208", "0 1420,-115", "0 2354,-202", "1 403,-109",
                                          "1 455,-108", "1 2402,-202"}));

  int hudCollisions = 0, playCollisions = 0, bodies = 0, hudFlags = 0;
  for (Halvex::GameObject* o : hud) {
    hudCollisions += o->GetCollisionObject() != nullptr;
    hudFlags += IsHud(o);
  }
  for (Halvex::GameObject* o : play) {
    playCollisions += o->GetCollisionObject() != nullptr;
    bodies += o->GetPhysicsId() != 0;
    EXPECT_FALSE(IsHud(o)) << Name(o);
  }
  for (Halvex::GameObject* o : background) {
    EXPECT_FALSE(IsHud(o));
    EXPECT_EQ(o->GetCollisionObject(), nullptr);
  }
  EXPECT_EQ(hudCollisions, 2);
  EXPECT_EQ(playCollisions, 68);
  EXPECT_EQ(bodies, 15);
  EXPECT_EQ(hudFlags, 6);
}

TEST_F(Level11BuildTest, SpotValuesAfterTheBuild) {
  Build();
  auto* music = Only<Halvex::Sound>(0, "levelbgm");
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_TRUE(music->GetLooping());
  EXPECT_EQ(music->GetVolume(), 0.0f);
  auto* shoot = Only<Halvex::Sound>(0, "shootSound");
  ASSERT_NE(shoot, nullptr);
  EXPECT_FALSE(shoot->IsPlaying());

  EXPECT_NE(Only<Brenlow::HelpClass>(1, "text0"), nullptr);
  auto* selball = Only<Halvex::Text>(0, "selball");
  ASSERT_NE(selball, nullptr);
  EXPECT_EQ(std::string(selball->GetText().data(), selball->GetText().size()), "Ball: Red");

  auto* player = Only<Halvex::Sprite>(1, "player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetPosition(), Math::Vector2D(-199, -172));
  EXPECT_TRUE(player->GetFlipHorizontal());
  EXPECT_EQ(player->GetZOrder(), 1.0f);
  EXPECT_NE(player->GetPhysicsId(), 0u);

  auto* hint = Only<Halvex::Sprite>(1, "sprite3");
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->GetCurrentFrameIndex(), 1u);
  EXPECT_FALSE(hint->IsPlaying());
  auto* gcolor = Only<Halvex::Sprite>(1, "gcolor");
  ASSERT_NE(gcolor, nullptr);
  EXPECT_FALSE(gcolor->IsPlaying());
  auto* door = Only<Halvex::Sprite>(1, "door1");
  ASSERT_NE(door, nullptr);
  EXPECT_FALSE(door->GetLoop());

  int flipped = 0;
  for (Halvex::GameObject* o : Held(factory->layers[1])) {
    auto* sprite = dynamic_cast<Halvex::Sprite*>(o);
    if (Name(o) == "spike" && sprite->GetFlipVertical()) {
      ++flipped;
      EXPECT_EQ(o->GetPosition().y, -82.5f);
    }
  }
  EXPECT_EQ(flipped, 4);
  auto* pause = Only<Halvex::Sprite>(1, "pausemenu");
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->GetOpacity(), 0.5f);
  EXPECT_EQ(pause->GetZOrder(), 10.0f);
}

// Every sprite has the animations of its collision actor, frame for frame:
// the actor table is written apart from the stage data, so a slip in a grid
// or a delay list shows here.
TEST_F(Level11BuildTest, EverySpriteHasTheAnimationsAndFramesOfItsActor) {
  Build();
  const Brenlow::ActorTable table = Brenlow::ParseCollisionActorTable(Brenlow::kCollisionActorTable);
  ASSERT_TRUE(table.error.empty()) << table.error;
  int sprites = 0;
  for (std::uint32_t k = 0; k < 3; ++k) {
    for (Halvex::GameObject* o : Held(factory->layers[k])) {
      auto* sprite = dynamic_cast<Halvex::Sprite*>(o);
      if (!sprite) continue;
      ++sprites;
      const auto actor = static_cast<std::size_t>(sprite->GetCollisionActorIndex());
      ASSERT_LT(actor, table.actors.size()) << Name(o);
      const auto& animations = table.actors[actor].animations;
      ASSERT_EQ(sprite->GetAnimationsCount(), animations.size()) << Name(o);
      for (std::uint32_t a = 0; a < animations.size(); ++a) {
        EXPECT_EQ(sprite->GetFramesCount(a), animations[a].size()) << Name(o) << " animation " << a;
      }
    }
  }
  EXPECT_EQ(sprites, 2 + 68 + 1);
}

TEST_F(Level11BuildTest, BuildingTwiceGivesTheSameObjects) {
  Build();
  const std::vector<std::string> first = DescribeAll();
  ASSERT_EQ(first.size(), 15u + 72u + 1u + 1u);
  Build();
  EXPECT_EQ(DescribeAll(), first);
}

// The stage as the game runs it: reached by its index, one update done.
class Level11PlayTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    driver = std::make_unique<GameTest::GameDriver>();
    driver->FirstUpdate();
    driver->Game().GoToLevel(kLevel11);
    driver->Frame();
    driver->Frame();
  }
  void TearDown() override { driver.reset(); }
  Halvex::Layer* Layer(std::uint32_t k) { return driver->Game().GetCurrentLevel()->GetLayer(k); }

  std::unique_ptr<GameTest::GameDriver> driver;
};

TEST_F(Level11PlayTest, TheLayersKeepTheirObjectsAndThePlayLayerReadsItsGeneratedGeometry) {
  ASSERT_EQ(driver->Game().GetCurrentLevelIndex(), kLevel11);
  EXPECT_EQ(Held(Layer(0)).size(), 15u);
  // The 72 built objects less the 7 ball boxes, which leave on their first
  // update in the normal mode (they only give balls in the challenge modes).
  EXPECT_EQ(Held(Layer(1)).size(), 65u);
  for (Halvex::GameObject* o : Held(Layer(1))) EXPECT_NE(o->GetName(), Core::String("box"));
  EXPECT_EQ(Held(Layer(2)).size(), 1u);
  EXPECT_EQ(Held(Layer(3)).size(), 1u);

  // As many segments as the generated file announces ("Segments N" first).
  const Core::String folder = Halvex::Game::GetDirectory();
  std::ifstream file(std::string(folder.data(), folder.size()) + "/Resources/Layers Collisions/level1_layer1.txt");
  std::string label;
  std::uint32_t announced = 0;
  ASSERT_TRUE(file >> label >> announced);
  EXPECT_EQ(announced, 40u);
  const Collision2D::CollisionLayer* statics =
      driver->Game().GetCollisionEngine()->GetLayer(Layer(1)->GetCollisionId());
  ASSERT_NE(statics, nullptr);
  EXPECT_EQ(statics->GetLineSegmentsNumber(), announced + 1);  // slot 0 counts too
  EXPECT_EQ(statics->GetCirclesNumber(), 1u);
  for (std::uint32_t k : {0u, 2u}) {
    const Collision2D::CollisionLayer* empty = driver->Game().GetCollisionEngine()->GetLayer(Layer(k)->GetCollisionId());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->GetLineSegmentsNumber(), 1u) << k;
  }
}

struct RuleCase {
  const char* a;
  const char* b;  // null: the level's static geometry
  bool answer;
  float restitution, friction;
  bool oneWay;
};

// The stage's own edge cases, and pairs that tell it from the other stages,
// through the game's collision rule while level11 is the current level.
TEST_F(Level11PlayTest, TheGameAsksTheStageRulesAtIndexOne) {
  ASSERT_EQ(driver->Game().GetCurrentLevelIndex(), kLevel11);
  const RuleCase cases[] = {
      {"player", "ice", true, 0.0f, 0.0f, true},
      {"ice", "player", false, 0.0f, 0.0f, false},
      {"ice", "fall", true, 0.0f, 0.5f, true},
      {"fall", "ice", false, 0.0f, 0.5f, false},
      {"player", "spike", true, 0.0f, 0.5f, false},
      {"yellowball", "door1", true, 1.0f, 0.0f, false},
      {"yellowball", "fall1", true, 1.0f, 0.0f, true},
      {"fall1", "yellowball", false, 1.0f, 0.0f, false},
      {"player", "redball", false, 0.3f, 0.5f, false},
      {"redball", "player", false, 0.3f, 0.5f, false},
      {"skeleton", "yellowball", true, 0.3f, 0.5f, true},
      {"yellowball", "skeleton", false, 0.3f, 0.5f, false},
      {"ice", nullptr, false, 0.0f, 0.0f, true},
      {"player", nullptr, true, 0.0f, 0.0f, false},
      {"redball", nullptr, true, 1.0f, 0.0f, false},
      {"redball2", nullptr, true, 0.3f, 0.5f, false},
      {"erase", nullptr, true, 0.3f, 0.5f, false},
      {"skeleton", nullptr, true, 0.3f, 0.5f, false},
      {"yellowball2", nullptr, false, 0.3f, 0.5f, true},
      {"wall", "wall", true, 0.3f, 0.5f, false},
      // A row names its pair byte for byte.
      {"Player", "ice", true, 0.3f, 0.5f, false},
      // Rows that set a value for a pair without a contact rule.
      {"ice", "switch1", true, 0.0f, 0.5f, true},
      {"erase", "redball2", false, 0.0f, 0.5f, false},
      // Pairs that tell this stage from its neighbours.
      {"player", "lightning", false, 0.3f, 0.5f, false},
      {"lightning", "player", true, 0.3f, 0.5f, true},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + (c.b ? c.b : "geometry"));
    Core::SmartPtr<Halvex::Sprite> a = new Halvex::Sprite();
    a->SetName(c.a);
    Core::SmartPtr<Halvex::Sprite> b;
    if (c.b) {
      b = new Halvex::Sprite();
      b->SetName(c.b);
    }
    float restitution = 0.3f, friction = 0.5f;
    Halvex::SetOneWayCollision(false);
    EXPECT_EQ(driver->Game().FilterCollision(a.Get(), b.Get(), &restitution, &friction), c.answer);
    EXPECT_FLOAT_EQ(restitution, c.restitution);
    EXPECT_FLOAT_EQ(friction, c.friction);
    EXPECT_EQ(Halvex::GetOneWayCollision(), c.oneWay);
  }
  Halvex::SetOneWayCollision(false);
}

}  // namespace
