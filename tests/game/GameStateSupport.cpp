/*
 * Turns the running game into text and compares two such texts. SnapshotOf takes the level index
 * and MyGame's fields, then walks HeldObjectsOf and lets DescribeObject write one line per object,
 * and DescribePlayer adds the player's line. ExpectSameState compares strings, so a property that
 * is not written into a line is not compared. Object lines are matched by position, which makes
 * the order of layers and held objects part of the state. A snapshot holds only text and numbers,
 * no pointers into the game, so it can outlive the level it describes.
 */
#include "tests/game/GameStateSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "collision2d/Collision_Records.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_PlayerClass.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"

namespace GameTest {

namespace {

std::string Str(const Core::String& s) { return std::string(s.data(), s.size()); }

// Nine significant digits bring every float back bit for bit.
std::string Exact(float v) {
  // The longest finite result, such as "-1.17549435e-38", takes 15 characters and the terminator.
  // 0.1f comes out as "0.100000001". Minus zero is written "-0" and so differs from "0".
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v));
  return buf;
}

std::string Pair(const Math::Vector2D& v) { return Exact(v.x) + "," + Exact(v.y); }

// o must not be null. The id is part of the line, so two runs match only when they number their
// objects alike.
std::string DescribeObject(std::uint32_t layer, Halvex::GameObject* o) {
  std::string s = std::to_string(layer) + " " + o->GetClassName() + " " + Str(o->GetName());
  s += " id=" + std::to_string(o->GetID());
  s += " at " + Pair(o->GetPosition());
  s += " rot=" + Exact(o->GetRotationAngle());
  s += " opacity=" + Exact(o->GetOpacity());
  s += o->GetVisible() ? " visible" : " hidden";
  Math::Vector2D velocity;
  // An object that reports no velocity gets no "v=" at all, which keeps it apart from one standing
  // still with "v=0,0".
  if (o->GetVelocity(velocity)) s += " v=" + Pair(velocity);
  if (o->GetCollisionObject()) {
    // What the last collision pass found: the next update acts on it.
    const Halvex::CollisionResultsHandle hits = o->GetCollisionResults();
    s += " hits=" + std::to_string(hits.GetNumberOfCollidedSprites(true)) + "/" +
         std::to_string(hits.GetNumberOfCollidedSprites(false)) + "/" +
         std::to_string(hits.GetNumberOfCollidedLineSegments()) + "/" +
         std::to_string(hits.GetNumberOfCollidedCircles());
    // The bound and the lookup use the same flag, so i stays in range. A touched sprite named
    // "box" with segments 2 and 5 is written " [box 2 5]"; "?" keeps the place of a null one.
    for (std::uint32_t i = 0; i < hits.GetNumberOfCollidedSprites(true); ++i) {
      Halvex::GameObject* other = hits.GetCollidedSprite(i, true);
      s += " [" + (other ? Str(other->GetName()) : std::string("?"));
      if (const Collision2D::DGEO_C* hit = hits.GetCollidedSpriteData(i)) {
        for (std::int32_t k = 0; k < hit->lineSegments.Used(); ++k) {
          s += " " + std::to_string(hit->lineSegments[static_cast<std::size_t>(k)].userId);
        }
      }
      s += "]";
    }
  }
  if (auto* sprite = dynamic_cast<Halvex::Sprite*>(o)) {
    s += " anim=" + std::to_string(sprite->GetCurrentAnimationIndex());
    s += " frame=" + std::to_string(sprite->GetCurrentFrameIndex());
    s += sprite->IsPlaying() ? " playing" : " stopped";
    s += sprite->GetFlipHorizontal() ? " fliph" : "";
  } else if (auto* text = dynamic_cast<Halvex::Text*>(o)) {
    s += " text=" + Str(text->GetText());
  }
  return s;
}

// The two velocities go through Exact because a stream's default six digits would round them. The
// hook is written as set or not, since its address could differ between runs that are otherwise
// equal.
std::string DescribePlayer(const Brenlow::PlayerClass& p) {
  std::ostringstream s;
  s << "dead=" << p.dead << " selectedColor=" << p.selectedColor << " stocks=" << p.ballStock[1] << ","
    << p.ballStock[2] << "," << p.ballStock[3] << "," << p.ballStock[4] << " left=" << p.leftHeld
    << " right=" << p.rightHeld << " vv=" << Exact(p.verticalVelocity) << " hv=" << Exact(p.horizontalVelocity)
    << " jumpHeld=" << p.jumpHeld << " jumpCooldown=" << p.jumpCooldown << " shootCooldown=" << p.shootCooldown
    << " onGround=" << p.onGround << " groundGrace=" << p.groundGrace << " reclaimCooldown=" << p.reclaimCooldown
    << " moving=" << p.moving << " developerMode=" << p.developerMode << " mouseCycle=" << p.mouseCycle
    << " gameMode=" << p.gameMode << " regenTimer=" << p.regenTimer << " lastPaused=" << p.lastPaused
    << " helpShown=" << p.helpShown << " walkSoundCooldown=" << p.walkSoundCooldown
    << " deathSoundPlayed=" << p.deathSoundPlayed << " deathFrames=" << p.deathFrames
    << " wheelHook=" << (p.wheelHook != nullptr);
  return s.str();
}

}  // namespace

// The pointers are borrowed: use them before the level or its layers let the objects go.
std::vector<std::pair<std::uint32_t, Halvex::GameObject*>> HeldObjectsOf(Halvex::Game& game) {
  std::vector<std::pair<std::uint32_t, Halvex::GameObject*>> objects;
  Halvex::Level* level = game.GetCurrentLevel();
  if (!level) return objects;
  std::vector<Halvex::GameObject*> held;
  for (std::uint32_t k = 0; k < level->GetLayersCount(); ++k) {
    Halvex::Layer* layer = level->GetLayer(k);
    // A null layer is skipped but still counts in k, so the later layers keep their own index.
    if (!layer) continue;
    // Emptied for each layer, or objects of an earlier layer could be listed again under this
    // one's index.
    held.clear();
    layer->GetHeldObjects(held);
    for (Halvex::GameObject* o : held) objects.emplace_back(k, o);
  }
  return objects;
}

GameState SnapshotOf(Brenlow::MyGame& game) {
  GameState state;
  state.levelIndex = game.GetCurrentLevelIndex();
  std::ostringstream g;
  g << "gameMode=" << game.gameMode << " mouseCycle=" << game.mouseCycle << " paused=" << game.paused
    << " soundOff=" << game.soundOff << " level=" << state.levelIndex
    << " switchPending=" << game.IsLevelSwitchPending();
  state.myGame = g.str();
  for (const auto& [k, o] : HeldObjectsOf(game)) {
    state.objects.push_back(DescribeObject(k, o));
    // A name seen for the first time starts at zero in the map, so this makes it 1.
    ++state.counts[Str(o->GetName())];
  }
  if (auto* player = Brenlow::FindObject<Brenlow::PlayerClass>("player")) state.player = DescribePlayer(*player);
  return state;
}

// Every check is non-fatal, so one call reports all the parts that differ and the test goes on.
void ExpectSameState(const GameState& expected, const GameState& actual, const std::string& label) {
  EXPECT_EQ(expected.levelIndex, actual.levelIndex) << label;
  EXPECT_EQ(expected.myGame, actual.myGame) << label;
  EXPECT_EQ(expected.player, actual.player) << label;
  EXPECT_EQ(expected.counts, actual.counts) << label;
  // With different sizes the loop below could index past the end of actual, and one missing object
  // would shift every pair after it. The counts compared above show which name is short.
  if (expected.objects.size() != actual.objects.size()) {
    ADD_FAILURE() << label << ": " << expected.objects.size() << " objects expected, " << actual.objects.size()
                  << " found";
    return;
  }
  constexpr int kShown = 8;
  int differing = 0;
  std::string shown;
  for (std::size_t i = 0; i < expected.objects.size(); ++i) {
    if (expected.objects[i] == actual.objects[i]) continue;
    // Every difference is counted but only the first kShown are spelled out: 20 differing lines
    // report 20 and show eight pairs.
    if (++differing <= kShown) {
      shown += "\n  expected " + expected.objects[i] + "\n  actual   " + actual.objects[i];
    }
  }
  EXPECT_EQ(differing, 0) << label << ": objects that differ (the first " << kShown << "):" << shown;
}

}  // namespace GameTest
