/*
 * Turns live game objects into text and counts that tests can compare, and runs stages in two
 * ways. The build fixture hosts an empty game and fills a level from a factory of its own, while
 * the play fixture lets the game build the stage and then steps it frame by frame. Both skip when
 * there is no display and own a GameDriver that must outlive whatever they take from the game. The
 * free checks for finish and death drive that same kind of game, finding objects by name on layer
 * 1 and looking them up again after frames that may have replaced the level.
 */
#include "tests/game/StageTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_CollisionActorTable.h"
#include "game/brenlow_PlayerClass.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"

namespace GameTest {

std::string Name(Halvex::GameObject* o) { return std::string(o->GetName().data(), o->GetName().size()); }

// Only sprites and texts are asked for the flag; other kinds, such as sounds, answer false, as
// does null.
bool IsHud(Halvex::GameObject* o) {
  if (auto* sprite = dynamic_cast<Halvex::Sprite*>(o)) return sprite->IsHUDObject();
  if (auto* text = dynamic_cast<Halvex::Text*>(o)) return text->IsHUDObject();
  return false;
}

std::string Number(float v) {
  char buf[32];
  // %g keeps six significant digits and drops trailing zeros, so 0.2f prints as "0.2" although its
  // exact value is slightly larger. Differences beyond the sixth digit do not show in a
  // description.
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// Flags such as "loop", "fliph" or "body" are appended only when set, so a missing word means the
// setting is off. Tests can compare these lines as whole strings, which makes the order and
// spacing of the parts matter.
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
  // A physics id of 0 stands for an object without a body.
  s += o->GetPhysicsId() != 0 ? " body" : "";
  s += IsHud(o) ? " hud" : "";
  return s;
}

// The pointers are plain and own nothing; they are good for as long as the objects live, so do not
// keep them across a level change.
std::vector<Halvex::GameObject*> Held(Halvex::Layer* layer) {
  std::vector<Halvex::GameObject*> held;
  layer->GetHeldObjects(held);
  return held;
}

// Takes the list by value, so the caller's own order is left alone.
std::vector<Halvex::GameObject*> InBuildOrder(std::vector<Halvex::GameObject*> objects) {
  std::sort(objects.begin(), objects.end(),
            [](Halvex::GameObject* a, Halvex::GameObject* b) { return a->GetID() < b->GetID(); });
  return objects;
}

std::map<std::string, int> NameCounts(const std::vector<Halvex::GameObject*>& objects) {
  std::map<std::string, int> names;
  for (Halvex::GameObject* o : objects) ++names[Name(o)];
  return names;
}

// Two passes are needed: the first finds wrong counts among the names present, the second finds
// names in `repeated` that do not occur at all. With {"spike", 3}, three spikes pass and none
// fails in the second loop. An entry with count 0 cannot express absence, since the second loop
// still wants the name.
void ExpectNameCounts(const std::vector<Halvex::GameObject*>& objects, const std::map<std::string, int>& repeated) {
  const std::map<std::string, int> names = NameCounts(objects);
  for (const auto& [name, count] : names) {
    const auto found = repeated.find(name);
    EXPECT_EQ(count, found == repeated.end() ? 1 : found->second) << name;
  }
  for (const auto& [name, count] : repeated) EXPECT_TRUE(names.count(name)) << name << " is missing";
}

int ExpectSpritesMatchTheirActors(const std::vector<Halvex::GameObject*>& objects) {
  static const Brenlow::ActorTable table = Brenlow::ParseCollisionActorTable(Brenlow::kCollisionActorTable);
  // Not fatal, because the fatal assertions of GoogleTest need a function returning void and this
  // one returns a count.
  EXPECT_TRUE(table.error.empty()) << table.error;
  int sprites = 0;
  for (Halvex::GameObject* o : objects) {
    auto* sprite = dynamic_cast<Halvex::Sprite*>(o);
    if (!sprite) continue;
    // Counted before the checks, so sprites that fail them are part of the result.
    ++sprites;
    const auto actor = static_cast<std::size_t>(sprite->GetCollisionActorIndex());
    // Must come before the table is indexed. A negative index would turn into a huge unsigned
    // number in the cast and be caught here too.
    if (actor >= table.actors.size()) {
      ADD_FAILURE() << Name(o) << ": actor " << actor << " is not in the table";
      continue;
    }
    const auto& animations = table.actors[actor].animations;
    // A mismatch skips the frame loop, which would otherwise ask the sprite for animations it may
    // not have.
    if (sprite->GetAnimationsCount() != animations.size()) {
      ADD_FAILURE() << Name(o) << ": " << sprite->GetAnimationsCount() << " animations, its actor has "
                    << animations.size();
      continue;
    }
    for (std::uint32_t a = 0; a < animations.size(); ++a) {
      EXPECT_EQ(sprite->GetFramesCount(a), animations[a].size()) << Name(o) << " animation " << a;
    }
  }
  return sprites;
}

std::uint32_t AnnouncedSegments(const std::string& fileName) {
  const Core::String folder = Halvex::Game::GetDirectory();
  std::ifstream file(std::string(folder.data(), folder.size()) + "/Resources/Layers Collisions/" + fileName);
  std::string label;
  std::uint32_t announced = 0;
  // Reads a word and then a number, so "Segments 12" gives 12. The word itself is not compared.
  EXPECT_TRUE(file >> label >> announced) << fileName;
  return announced;
}

void PlaceWithoutSweep(Halvex::GameObject& object, const Math::Vector2D& at) {
  object.SetPosition(at);
  object.SetOldPosition(at);
}

// ---- Building a stage on the test's own factory ------------------------------------------

void StageBuildTest::SetUp() {
  // A skip in SetUp leaves out the test body but not TearDown, which therefore has to cope with a
  // driver, factory and level that were never made.
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // The game only hosts the stage built below: its own level stays empty.
  driver = std::make_unique<GameDriver>(std::string(kWindowedOptions), &MakeGameWithEmptyLevels);
  driver->Frame();
  factory = new Brenlow::MyLevelFactory();
}

// Undoes SetUp in reverse: the level first, then the factory, and the game last, so that the
// level's resources are released while the game still exists.
void StageBuildTest::TearDown() {
  ReleaseLevel();
  factory.Reset();
  driver.reset();
}

void StageBuildTest::ReleaseLevel() {
  // Resources are released before the pointer is dropped. The pointer is null afterwards, so a
  // second call does nothing.
  if (level) level->ReleaseResources();
  level.Reset();
}

void StageBuildTest::Build() {
  ReleaseLevel();
  // Calls the factory's own Reset, unlike factory.Reset() in TearDown, which drops the pointer to
  // it. Together with the release above, this lets one test build more than once.
  factory->Reset();
  level = factory->CreateLevel(levelIndex_);
  // A fatal failure here leaves only Build; a test that goes on to use the level has to check for
  // it.
  ASSERT_NE(level.Get(), nullptr);
}

std::vector<std::string> StageBuildTest::DescribeAll() {
  std::vector<std::string> all;
  for (std::uint32_t k = 0; k < 4; ++k) {
    for (Halvex::GameObject* o : Objects(k)) all.push_back(std::to_string(k) + " " + Describe(o));
  }
  return all;
}

// ---- The stage as the game runs it -------------------------------------------------------

void StagePlayTest::SetUp() {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  // The callback holds a pointer to the fixture, which is fine because TearDown destroys the
  // driver before the fixture goes.
  driver = std::make_unique<GameDriver>(std::string(kWindowedOptions), [this] { return MakeGameAt(levelIndex_); });
  // Built and started on the first frame, then updated twice: the state a
  // switch to the stage leaves two frames later.
  driver->FirstUpdate();
  driver->Frame();
  ASSERT_EQ(driver->Game().GetCurrentLevelIndex(), levelIndex_);
}

// Asks the game anew on each call, so it follows a level switch. A current level must exist.
Halvex::Layer* StagePlayTest::Layer(std::uint32_t k) { return driver->Game().GetCurrentLevel()->GetLayer(k); }

namespace {

// Returns the first match in the layer's order when several objects share the name, and null for a
// null layer, so callers can pass on PlayLayer's result unchecked.
Halvex::GameObject* FindIn(Halvex::Layer* layer, const char* name) {
  if (!layer) return nullptr;
  for (Halvex::GameObject* o : Held(layer)) {
    if (Name(o) == name) return o;
  }
  return nullptr;
}

Halvex::Layer* PlayLayer(GameDriver& driver) {
  Halvex::Level* level = driver.Game().GetCurrentLevel();
  return level ? level->GetLayer(1) : nullptr;
}

}  // namespace

Halvex::GameObject* StagePlayTest::Find(std::uint32_t layer, const char* name) { return FindIn(Layer(layer), name); }

std::uint32_t StagePlayTest::StaticSegments(std::uint32_t layer) {
  const Collision2D::CollisionLayer* statics =
      driver->Game().GetCollisionEngine()->GetLayer(Layer(layer)->GetCollisionId());
  EXPECT_NE(statics, nullptr) << layer;
  return statics ? statics->GetLineSegmentsNumber() : 0;
}

int StagePlayTest::FramesUntil(int limit, const std::function<bool()>& done, const std::function<void()>& each) {
  int frames = 0;
  // The condition is tested before a frame runs, so the result is 0 when it already holds. A
  // result equal to `limit` is ambiguous: the condition may have come true on the last frame, so
  // callers should test it again.
  while (!done() && frames < limit) {
    if (each) each();
    driver->Frame();
    ++frames;
  }
  return frames;
}

std::uint32_t StagePlayTest::StaticCircles(std::uint32_t layer) {
  const Collision2D::CollisionLayer* statics =
      driver->Game().GetCollisionEngine()->GetLayer(Layer(layer)->GetCollisionId());
  EXPECT_NE(statics, nullptr) << layer;
  return statics ? statics->GetCirclesNumber() : 0;
}

void ExpectRules(Halvex::Game& game, std::span<const RuleCase> cases) {
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + (c.b ? c.b : "geometry"));
    Core::SmartPtr<Halvex::Sprite> a = new Halvex::Sprite();
    a->SetName(c.a);
    Core::SmartPtr<Halvex::Sprite> b;
    if (c.b) {
      b = new Halvex::Sprite();
      b->SetName(c.b);
    }
    // A case whose rule leaves these alone must list 0.3 and 0.5 as its expected values.
    float restitution = 0.3f, friction = 0.5f;
    // The one-way flag is global, so it is cleared before each question; otherwise one case's
    // answer would show in the next. The clearing after the loop keeps the last answer from
    // reaching later tests.
    Halvex::SetOneWayCollision(false);
    EXPECT_EQ(game.FilterCollision(a.Get(), b.Get(), &restitution, &friction), c.answer);
    EXPECT_FLOAT_EQ(restitution, c.restitution);
    EXPECT_FLOAT_EQ(friction, c.friction);
    EXPECT_EQ(Halvex::GetOneWayCollision(), c.oneWay);
  }
  Halvex::SetOneWayCollision(false);
}

// ---- Finish and death --------------------------------------------------------------------

void ExpectFinish(GameDriver& driver, std::uint32_t nextLevelIndex) {
  const std::uint32_t start = driver.Game().GetCurrentLevelIndex();
  Halvex::GameObject* teleport = FindIn(PlayLayer(driver), "teleport");
  Halvex::GameObject* player = FindIn(PlayLayer(driver), "player");
  ASSERT_NE(teleport, nullptr);
  ASSERT_NE(player, nullptr);
  // Copied, since the teleport goes away with its level. With the teleport at (200,100), the text
  // is expected at (150,150).
  const Math::Vector2D at = teleport->GetPosition();
  const Math::Vector2D expectedText(at.x - 50.0f, at.y + 50.0f);
  PlaceWithoutSweep(*player, at);

  // The frame whose update first sees the touch moves "wintext" there; the
  // next level is current 90 frames after that one.
  int touched = 0;
  int frames = 0;
  while (driver.Game().GetCurrentLevelIndex() == start && frames < 400) {
    driver.Frame();
    ++frames;
    // Once the level has switched, the play layer belongs to the next stage and its "wintext" says
    // nothing about this touch, so the search stops there.
    if (touched == 0 && driver.Game().GetCurrentLevelIndex() == start) {
      auto* text = dynamic_cast<Halvex::Text*>(FindIn(PlayLayer(driver), "wintext"));
      ASSERT_NE(text, nullptr);
      if (text->GetPosition() == expectedText) touched = frames;
    }
  }
  ASSERT_NE(touched, 0) << "the touch was never seen";
  EXPECT_EQ(driver.Game().GetCurrentLevelIndex(), nextLevelIndex);
  // A touch seen on frame 2 must bring the switch on frame 92.
  EXPECT_EQ(frames - touched, 90) << "touch seen on frame " << touched;
}

void ExpectDeathAndRebuild(GameDriver& driver) {
  Halvex::GameObject* spike = FindIn(PlayLayer(driver), "spike");
  auto* player = dynamic_cast<Brenlow::PlayerClass*>(FindIn(PlayLayer(driver), "player"));
  ASSERT_NE(spike, nullptr);
  ASSERT_NE(player, nullptr);
  // Centred on the spike, the player's shapes would hold the spike's whole
  // and cross none of its edges; 60 above, its feet (circles reaching 45
  // below its centre) are 5 over the spike's top (10 above its centre) and
  // land on it.
  PlaceWithoutSweep(*player, spike->GetPosition() + Math::Vector2D(0.0f, 60.0f));

  int deadFrames = 0;
  bool textSeen = false;
  for (int frame = 0; frame < 600; ++frame) {
    driver.Frame();
    // Looked up again after each frame, because the rebuild replaces the objects and the old
    // pointer would dangle.
    player = dynamic_cast<Brenlow::PlayerClass*>(FindIn(PlayLayer(driver), "player"));
    ASSERT_NE(player, nullptr) << "frame " << frame;
    // A live player means two things here: before the first dead frame it is still falling, and
    // after one it belongs to the rebuilt stage.
    if (player->dead == 0) {
      if (deadFrames > 0) break;  // rebuilt
      continue;
    }
    ++deadFrames;
    if (!textSeen) {
      auto* text = dynamic_cast<Halvex::Text*>(FindIn(PlayLayer(driver), "deathtext"));
      ASSERT_NE(text, nullptr);
      const std::string shown(text->GetText().data(), text->GetText().size());
      // Searched for as a part, so the text may hold more than this. Once it has been found, later
      // dead frames skip the check.
      textSeen = shown.find("You died!!") != std::string::npos;
      EXPECT_TRUE(textSeen) << shown;
      // Placed during the update; the contact pass after it may still nudge
      // the dead player out of a spike whose shapes change with its frame.
      EXPECT_NEAR(text->GetPosition().x, player->GetPositionX(), 1.0f);
      EXPECT_NEAR(text->GetPosition().y, player->GetPositionY() + 100.0f, 1.0f);
    }
  }
  EXPECT_TRUE(textSeen);
  // If the player is first dead on loop frame 5, it stays dead through frame 296 and the loop
  // breaks on 297. Without a rebuild the count would run on to the 600-frame limit and fail here.
  EXPECT_EQ(deadFrames, 292);
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->dead, 0);
}

}  // namespace GameTest
