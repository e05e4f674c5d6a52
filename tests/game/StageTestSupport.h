#pragma once
// What every stage's checks share: one-line descriptions of objects, a
// fixture that builds a stage with its own builders on a factory of the
// test's, a fixture that runs the stage as the game does, the collision
// rules asked through the game, and the finish and death runs of the player.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/Core_Object.h"
#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_PlayRules.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "tests/game/GameDriverSupport.h"

namespace GameTest {

std::string Name(Halvex::GameObject* o);
bool IsHud(Halvex::GameObject* o);
// A float as the stage files write it ("-82.5", "0.2").
std::string Number(float v);
// One object's observable settings on one line: class, name, place, z,
// opacity, actor, animation, frame, playing, flips, collision Z, text,
// volume, body and HUD flag.
std::string Describe(Halvex::GameObject* o);
std::vector<Halvex::GameObject*> Held(Halvex::Layer* layer);
// The objects in the order they were made (object ids count up with every
// construction; a layer files its objects by name).
std::vector<Halvex::GameObject*> InBuildOrder(std::vector<Halvex::GameObject*> objects);
// How often each name occurs among the objects.
std::map<std::string, int> NameCounts(const std::vector<Halvex::GameObject*>& objects);
// Every name once, except those of `repeated`, which occur as often as it
// says.
void ExpectNameCounts(const std::vector<Halvex::GameObject*>& objects, const std::map<std::string, int>& repeated);
// Every sprite among the objects has as many animations as its collision
// actor, and every animation as many frames: the actor table is written
// apart from the stage data, so a slip in a grid or a delay list shows here.
// Returns how many sprites were checked.
int ExpectSpritesMatchTheirActors(const std::vector<Halvex::GameObject*>& objects);
// The segment count a generated static collision file announces on its
// first row ("Segments N"); 0 with a test failure when it cannot be read.
std::uint32_t AnnouncedSegments(const std::string& fileName);

// Sets an object down as the game's classes do when they move one: as its
// position and its previous position, so its next collision pass does not
// sweep it through everything between the two places.
void PlaceWithoutSweep(Halvex::GameObject& object, const Math::Vector2D& at);

// A stage filled by its own builders, on a factory of the test's (the
// game's level switch is not involved, so no update has run yet).
class StageBuildTest : public ::testing::Test {
protected:
  explicit StageBuildTest(std::uint32_t levelIndex) : levelIndex_(levelIndex) {}
  void SetUp() override;
  void TearDown() override;

  void Build();
  std::vector<Halvex::GameObject*> Objects(std::uint32_t layer) { return Held(factory->layers[layer]); }
  // Every object of the four layers, described, in layer and build order.
  std::vector<std::string> DescribeAll();
  // The one object of that name in the layer (a test failure when there
  // are none or several).
  template <typename T>
  T* Only(std::uint32_t layer, const char* name) {
    T* found = nullptr;
    int count = 0;
    for (Halvex::GameObject* o : Objects(layer)) {
      if (Name(o) != name) continue;
      ++count;
      found = dynamic_cast<T*>(o);
    }
    EXPECT_EQ(count, 1) << name;
    return found;
  }

  std::unique_ptr<GameDriver> driver;
  Core::SmartPtr<Brenlow::MyLevelFactory> factory;
  Core::SmartPtr<Halvex::Level> level;

private:
  void ReleaseLevel();
  std::uint32_t levelIndex_;
};

// The stage as the game runs it: the game started at its index, the stage
// built on the first frame and updated on the next two (what a switch to it
// leaves two frames later).
class StagePlayTest : public ::testing::Test {
protected:
  explicit StagePlayTest(std::uint32_t levelIndex) : levelIndex_(levelIndex) {}
  void SetUp() override;
  void TearDown() override { driver.reset(); }

  std::uint32_t LevelIndex() const { return levelIndex_; }
  Halvex::Layer* Layer(std::uint32_t k);
  // The one object of that name on the current level's layer, or null.
  Halvex::GameObject* Find(std::uint32_t layer, const char* name);
  // Static segments and circles the collision engine holds for a layer
  // (slot 0 of the segments counts too).
  std::uint32_t StaticSegments(std::uint32_t layer);
  std::uint32_t StaticCircles(std::uint32_t layer);
  // Runs frames until `done` holds or `limit` frames have run, calling
  // `each` before every frame; answers how many ran.
  int FramesUntil(int limit, const std::function<bool()>& done, const std::function<void()>& each = {});
  // A copy of `model` on the play layer at `at`, set down there without a
  // sweep, as the game's combination point makes one.
  template <typename T>
  Core::SmartPtr<T> AddCopyAt(const T& model, const Math::Vector2D& at) {
    Core::SmartPtr<T> copy = Brenlow::CloneOf(&model);
    if (!copy) return copy;
    PlaceWithoutSweep(*copy, at);
    Layer(1)->AddGameObject(copy.Get(), false, nullptr);
    return copy;
  }

  std::unique_ptr<GameDriver> driver;

private:
  std::uint32_t levelIndex_;
};

// The two fixtures for one stage, to derive a stage's own fixture from or
// to name in TEST_F through a using-declaration.
template <std::uint32_t Index>
class StageBuildAt : public StageBuildTest {
protected:
  StageBuildAt() : StageBuildTest(Index) {}
};
template <std::uint32_t Index>
class StagePlayAt : public StagePlayTest {
protected:
  StagePlayAt() : StagePlayTest(Index) {}
};

// One pair asked of the game's collision rule. b null: the level's static
// geometry. The rule starts from restitution 0.3 and friction 0.5 with the
// one-way flag clear.
struct RuleCase {
  const char* a;
  const char* b;
  bool answer;
  float restitution, friction;
  bool oneWay;
};
void ExpectRules(Halvex::Game& game, std::span<const RuleCase> cases);

// The finish: the player set on "teleport" reaches the next level 90
// unpaused frames after the touch, with "wintext" at (teleport x - 50,
// teleport y + 50) once the touch is seen.
void ExpectFinish(GameDriver& driver, std::uint32_t nextLevelIndex);
// The death: the player set down just above the first "spike" lands on
// it and dies, the death text shows near it, and the stage is rebuilt on
// dead frame 292 with a live player.
void ExpectDeathAndRebuild(GameDriver& driver);

}  // namespace GameTest
