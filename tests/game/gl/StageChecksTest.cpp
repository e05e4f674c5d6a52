// The checks every stage shares, as one suite over the eight stages with
// each stage's own values as data: what its layers hold as built (counts,
// names, collision objects, bodies, HUD flags, the objects the game and its
// players rely on, described in tests/game/data/stage_checks/<level>.txt),
// the order its layers are filled and read their static files, every
// sprite against its collision actor, building twice, what the first
// updates leave (the ball boxes gone, the music up, the generated
// geometry), the sizes of its rule tables and the rule cases asked through
// the game, the teleport to the next level and a spike's kill and rebuild.
// Each stage's own mechanics stay in tests/game/gl/Level<NN>Test.cpp.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_DynamicObject.h"
#include "game/brenlow_StageBuilder.h"
#include "game/brenlow_Stages.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "tests/game/StageTestSupport.h"

namespace Brenlow {
#define STAGE_CHECKS_CONTENT(Name) const StageContent& StageContent##Name();
BRENLOW_STAGES(STAGE_CHECKS_CONTENT)
#undef STAGE_CHECKS_CONTENT
}  // namespace Brenlow

namespace StageChecksTest {
namespace {

// The pairs asked of the game's collision rule on each stage: its edge
// cases, and pairs that tell it from the other stages.
// Level11's own edge cases, and pairs that tell it from the other stages.
const GameTest::RuleCase kRulesLevel11[] = {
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

// Level12's own edge cases, and pairs that tell it from the other stages.
const GameTest::RuleCase kRulesLevel12[] = {
    {"player", "switch1", false, 0.0f, 0.0f, false},
    {"switch1", "player", false, 0.0f, 0.0f, false},
    {"player", "spike", true, 0.0f, 0.5f, false},
    {"spike", "player", true, 0.0f, 0.5f, false},
    {"greenball", "door1", true, 1.0f, 0.0f, false},
    {"door2", "blueball", true, 1.0f, 0.0f, false},
    {"fall", "redball", false, 1.0f, 0.0f, false},
    {"redball", "fall", true, 1.0f, 0.0f, true},
    {"ice", "skeleton", false, 0.0f, 0.5f, false},
    {"skeleton", "ice", true, 0.0f, 0.5f, true},
    {"player", "teleport", false, 0.3f, 0.5f, false},
    {"teleport", "player", true, 0.3f, 0.5f, true},
    {"erase", "player", false, 0.3f, 0.5f, false},
    {"player", "erase", false, 0.3f, 0.5f, false},
    {"fall", "fall", true, 0.3f, 0.5f, false},
    {"skeleton", "skeleton", true, 0.3f, 0.5f, false},
    {"spike", "spike", true, 0.3f, 0.5f, false},
    {"ice", nullptr, false, 0.0f, 0.0f, true},
    {"fall", nullptr, false, 0.0f, 0.0f, true},
    {"fall1", nullptr, false, 0.0f, 0.0f, true},
    {"greenball2", nullptr, false, 0.3f, 0.5f, true},
    {"redball2", nullptr, true, 0.3f, 0.5f, false},
    {"skeleton", nullptr, true, 0.0f, 0.5f, false},
    {"player", nullptr, true, 0.0f, 0.0f, false},
    {"yellowball", nullptr, true, 1.0f, 0.0f, false},
    {"spike", nullptr, true, 0.3f, 0.5f, false},
    {"Player", "ice", true, 0.3f, 0.5f, false},
    // Pairs that tell this stage from level11: a plain contact here, and
    // no rule for the lightning.
    {"ice", "fall", true, 0.3f, 0.5f, false},
    {"fall", "ice", true, 0.3f, 0.5f, false},
    {"player", "lightning", true, 0.3f, 0.5f, false},
    {"lightning", "player", true, 0.3f, 0.5f, false},
};

// Level13's edge cases, and pairs that tell it from the other stages.
const GameTest::RuleCase kRulesLevel13[] = {
    // Friction, restitution, then the contact rule.
    {"ice", "player", false, 0.0f, 0.0f, false},
    {"player", "ice", true, 0.0f, 0.0f, true},
    {"redball", "door1", true, 1.0f, 0.0f, false},
    {"door1", "redball", true, 1.0f, 0.0f, false},
    {"player", "switch1", false, 0.0f, 0.0f, false},
    {"switch1", "player", false, 0.0f, 0.0f, false},
    {"redball", "redball", true, 0.3f, 0.5f, false},
    {"wall", "player", true, 0.3f, 0.5f, false},
    {"Ice", "player", true, 0.3f, 0.5f, false},
    // Restitution pairs, in either order, and their near misses.
    {"spike", "player", true, 0.0f, 0.5f, false},
    {"player", "spike", true, 0.0f, 0.5f, false},
    {"player", "door2", true, 0.3f, 0.5f, false},
    {"player", "smalldoora1", true, 0.3f, 0.5f, false},
    {"player", "door1", true, 0.0f, 0.5f, true},
    {"player", "smalldoora2", true, 0.0f, 0.5f, false},
    {"skeleton", "door1", true, 0.3f, 0.5f, false},
    {"skeleton", "door3a", true, 0.0f, 0.5f, true},
    {"fall2", "door3a", true, 0.3f, 0.5f, false},
    {"erase", "redball", true, 0.3f, 0.5f, false},
    {"erase", "redball2", false, 0.0f, 0.5f, false},
    {"door1", "redball2", true, 0.3f, 0.5f, false},
    {"fall2", "fall2", true, 0.3f, 0.5f, false},
    {"skeleton", "skeleton", true, 0.3f, 0.5f, false},
    {"player2", "spike", true, 0.3f, 0.5f, false},
    // Vetoed and one-way contacts.
    {"skeleton", "ice", true, 0.0f, 0.5f, true},
    {"ice", "skeleton", false, 0.0f, 0.5f, false},
    {"redball", "skeleton", true, 0.0f, 0.5f, true},
    {"skeleton", "redball", false, 0.0f, 0.5f, false},
    {"ice", "switch1", true, 0.0f, 0.5f, true},
    {"switch1", "ice", false, 0.0f, 0.5f, false},
    {"smalldoora2", "fall2", false, 0.0f, 0.5f, false},
    {"fall2", "smalldoora2", false, 0.0f, 0.5f, false},
    {"fall1", "smalldoora2", true, 0.0f, 0.5f, true},
    {"smalldoora2", "fall1", false, 0.0f, 0.5f, false},
    {"player", "redball", false, 0.3f, 0.5f, false},
    {"redball", "player", false, 0.3f, 0.5f, false},
    {"redball2", "player", true, 0.0f, 0.5f, true},
    {"player", "redball2", false, 0.0f, 0.5f, false},
    {"teleport", "player", true, 0.3f, 0.5f, true},
    {"player", "teleport", false, 0.3f, 0.5f, false},
    {"spike", "skeleton", true, 0.3f, 0.5f, false},
    {"skeleto", "ice", true, 0.3f, 0.5f, false},
    {"fall2", "smalldoora1", true, 0.0f, 0.5f, true},
    {"redball", "door2", true, 1.0f, 0.0f, true},
    // The level geometry.
    {"fall2", nullptr, false, 0.0f, 0.5f, true},
    {"ice", nullptr, false, 0.0f, 0.0f, true},
    {"redball2", nullptr, true, 0.3f, 0.5f, false},
    {"skeleton", nullptr, true, 0.0f, 0.5f, false},
    {"redball", nullptr, true, 1.0f, 0.0f, false},
    {"player", nullptr, true, 0.0f, 0.0f, false},
    {"smalldoora1", nullptr, true, 0.3f, 0.5f, false},
    {"smalldoora3", nullptr, false, 0.3f, 0.5f, true},
    {"blueball2", nullptr, false, 0.3f, 0.5f, true},
    // Pairs that tell this stage from its neighbours.
    {"ice", "fall", false, 0.0f, 0.5f, false},
    {"fall", "ice", true, 0.0f, 0.5f, true},
    {"player", "lightning", true, 0.3f, 0.5f, false},
};

// Level21's own edge cases, and pairs that tell it from the other stages.
const GameTest::RuleCase kRulesLevel21[] = {
    {"player", "ice", true, 0.0f, 0.0f, true},
    {"ice", "player", false, 0.0f, 0.0f, false},
    {"ice", "skeleton", false, 0.0f, 0.5f, false},
    {"skeleton", "ice", true, 0.0f, 0.5f, true},
    {"redball", "door1", true, 1.0f, 0.5f, false},
    {"door1", "redball", true, 1.0f, 0.5f, false},
    {"player", "switch1", false, 0.0f, 0.0f, false},
    {"switch1", "redball", true, 0.3f, 0.5f, true},
    {"redball", "switch1", false, 0.3f, 0.5f, false},
    {"player", "erase", false, 0.3f, 0.5f, false},
    {"erase", "player", false, 0.3f, 0.5f, false},
    {"player", "spike", true, 0.0f, 0.5f, false},
    {"spike", "player", true, 0.0f, 0.5f, false},
    {"player", "door1", true, 0.3f, 0.5f, false},
    {"fall2", "spike", true, 0.0f, 0.5f, false},
    {"missile", "player", true, 0.3f, 0.5f, true},
    {"player", "missile", false, 0.3f, 0.5f, false},
    {"teleport", "player", true, 0.3f, 0.5f, true},
    {"player", "teleport", false, 0.3f, 0.5f, false},
    {"fall1", "yellowball", true, 1.0f, 0.0f, false},
    {"yellowball", "fall1", true, 1.0f, 0.0f, false},
    {"redball", "fall1", true, 1.0f, 0.0f, true},
    // Level geometry.
    {"ice", nullptr, false, 0.0f, 0.0f, true},
    {"fall1", nullptr, false, 0.0f, 0.0f, true},
    {"fall", nullptr, false, 0.0f, 0.0f, true},
    {"fall2", nullptr, false, 0.0f, 0.5f, true},
    {"yellowball2", nullptr, false, 0.3f, 0.5f, true},
    {"greenball2", nullptr, false, 0.3f, 0.5f, true},
    {"blueball2", nullptr, false, 0.3f, 0.5f, true},
    {"redball2", nullptr, true, 0.3f, 0.5f, false},
    {"redball", nullptr, true, 1.0f, 0.0f, false},
    {"player", nullptr, true, 0.0f, 0.0f, false},
    {"skeleton", nullptr, true, 0.0f, 0.5f, false},
    {"spike", nullptr, true, 0.3f, 0.5f, false},
    {"missile", nullptr, true, 0.3f, 0.5f, false},
    // Names in no row, and names that only look like one.
    {"wall", "floor", true, 0.3f, 0.5f, false},
    {"Player", "ice", true, 0.3f, 0.5f, false},
    {"player ", "ice", true, 0.3f, 0.5f, false},
    {"", "ice", true, 0.3f, 0.5f, false},
    // Pairs that tell this stage from its neighbours: (redball, door4)
    // is one-way in 2-2 and a two-way contact in 2-3; level11 vetoes
    // (player, lightning) and makes the reverse one-way.
    {"redball", "door4", true, 0.3f, 0.5f, false},
    {"door4", "redball", true, 0.3f, 0.5f, false},
    {"player", "lightning", true, 0.3f, 0.5f, false},
    {"lightning", "player", true, 0.3f, 0.5f, false},
    {"ice", "fall", true, 0.3f, 0.5f, false},
};

// Level22's own edge cases, and pairs that tell it from the other stages.
const GameTest::RuleCase kRulesLevel22[] = {
    {"player", "switch1", false, 0.0f, 0.0f, false},
    {"switch1", "player", false, 0.0f, 0.0f, false},
    {"player", "door4", true, 0.0f, 0.5f, true},
    {"door4", "player", false, 0.0f, 0.5f, false},
    {"redball", "door4", true, 1.0f, 0.0f, true},
    {"blueball", "door4", true, 1.0f, 0.0f, false},
    {"door4", "blueball", true, 1.0f, 0.0f, false},
    {"ice", "skeleton", false, 0.0f, 0.5f, false},
    {"skeleton", "ice", true, 0.0f, 0.5f, true},
    {"switch1", "skeleton", true, 0.0f, 0.5f, true},
    {"skeleton", "switch1", false, 0.0f, 0.5f, false},
    {"player", "spike", true, 0.0f, 0.5f, false},
    // Level geometry.
    {"ice", nullptr, false, 0.0f, 0.0f, true},
    {"fall1", nullptr, false, 0.0f, 0.0f, true},
    {"fall2", nullptr, false, 0.0f, 0.5f, true},
    {"fall", nullptr, false, 0.0f, 0.0f, true},
    {"yellowball2", nullptr, false, 0.3f, 0.5f, true},
    {"greenball2", nullptr, false, 0.3f, 0.5f, true},
    {"blueball2", nullptr, false, 0.3f, 0.5f, true},
    {"redball2", nullptr, true, 0.3f, 0.5f, false},
    {"player", nullptr, true, 0.0f, 0.0f, false},
    {"redball", nullptr, true, 1.0f, 0.0f, false},
    {"skeleton", nullptr, true, 0.0f, 0.5f, false},
    {"door4", nullptr, true, 0.3f, 0.5f, false},
    // Defaults, and names compared byte for byte.
    {"wall", "wall", true, 0.3f, 0.5f, false},
    {"Player", "door4", true, 0.3f, 0.5f, false},
    // A value row for a pair without a contact rule, and an ordered rule.
    {"fall2", "spike", true, 0.0f, 0.5f, false},
    {"missile", "player", true, 0.3f, 0.5f, true},
    {"player", "missile", false, 0.3f, 0.5f, false},
    // Pairs that tell this stage from its neighbours.
    {"door4b", "greenball", false, 1.0f, 0.0f, false},
    {"greenball", "door4b", true, 1.0f, 0.0f, true},
    {"teleport", "player", true, 0.3f, 0.5f, true},
    {"lightning", "player", true, 0.3f, 0.5f, false},
};

// Level23's own edge cases, and pairs that tell it from the other stages.
const GameTest::RuleCase kRulesLevel23[] = {
    {"player", "ice", true, 0.0f, 0.0f, true},
    {"ice", "player", false, 0.0f, 0.0f, false},
    // A two-way contact here, unlike stage 1-1, which has no "door4".
    {"redball", "door4", true, 1.0f, 0.0f, false},
    {"door4", "redball", true, 1.0f, 0.0f, false},
    {"redball", "skeleton", true, 0.0f, 0.5f, true},
    {"skeleton", "redball", false, 0.0f, 0.5f, false},
    {"player", "spike", true, 0.0f, 0.5f, false},
    {"spike", "player", true, 0.0f, 0.5f, false},
    {"player", "switch1", false, 0.0f, 0.0f, false},
    {"switch1", "player", false, 0.0f, 0.0f, false},
    {"skeleton", "skeleton", true, 0.3f, 0.5f, false},
    {"box", "player", true, 0.3f, 0.5f, false},
    // Geometry. Here a refused contact leaves the flag clear: only the
    // one-way pairs set it.
    {"ice", nullptr, false, 0.0f, 0.0f, false},
    {"redball", nullptr, true, 1.0f, 0.0f, false},
    {"skeleton", nullptr, true, 0.0f, 0.5f, false},
    {"blueball2", nullptr, false, 0.3f, 0.5f, false},
    {"redball2", nullptr, true, 0.3f, 0.5f, false},
    {"fall2", nullptr, false, 0.0f, 0.5f, false},
    {"Ice", "player", true, 0.3f, 0.5f, false},
    {"Ice", nullptr, true, 0.3f, 0.5f, false},
    // Pairs of this stage's own objects.
    {"missile", "player", true, 0.3f, 0.5f, true},
    {"player", "missile", false, 0.3f, 0.5f, false},
    {"missile", "ice", true, 0.3f, 0.5f, true},
    {"fall2", "door4", true, 0.0f, 0.5f, true},
    {"door4", "fall2", false, 0.0f, 0.5f, false},
    {"fall2", "spike", true, 0.0f, 0.5f, false},
    {"switch1", "skeleton", true, 0.0f, 0.5f, true},
    {"ice", "switch1", true, 0.0f, 0.5f, true},
    {"greenball", "fall2", true, 1.0f, 0.0f, true},
    {"fall2", "greenball", false, 1.0f, 0.0f, false},
    {"teleport", "player", true, 0.3f, 0.5f, true},
    {"player", "teleport", false, 0.3f, 0.5f, false},
    // Names of other stages get the proposal.
    {"player", "lightning", true, 0.3f, 0.5f, false},
    {"lightning", "player", true, 0.3f, 0.5f, false},
};

// Level31's own edge cases, and pairs whose rows are irregular but kept.
const GameTest::RuleCase kRulesLevel31[] = {
    {"player", "ice", true, 0.0f, 0.0f, true},
    {"ice", "player", false, 0.0f, 0.0f, false},
    {"redball", "player", false, 0.3f, 0.5f, false},
    {"player", "redball", false, 0.3f, 0.5f, false},
    {"player", "switch1", true, 0.0f, 0.0f, true},
    {"switch1", "player", false, 0.0f, 0.0f, false},
    {"door2", "blueball", true, 1.0f, 0.0f, false},
    {"blueball", "door2", true, 1.0f, 0.0f, false},
    {"skeleton", "ice", true, 0.0f, 0.5f, true},
    {"ice", "skeleton", false, 0.0f, 0.5f, false},
    {"player", "spike", true, 0.0f, 0.5f, false},
    {"spike", "player", true, 0.0f, 0.5f, false},
    {"player", "redball2", false, 0.0f, 0.5f, false},
    {"redball2", "player", true, 0.0f, 0.5f, true},
    {"ice", "fall", true, 0.0f, 0.5f, true},
    {"fall", "ice", false, 0.0f, 0.5f, false},
    {"ice", "ice", true, 0.3f, 0.5f, false},
    {"skeleton", "skeleton", true, 0.3f, 0.5f, false},
    {"wall", "player", true, 0.3f, 0.5f, false},
    {"box", "redball", true, 0.3f, 0.5f, false},
    {"fall2", "ice", true, 0.3f, 0.5f, false},
    {"turretbase", "explosion", true, 0.3f, 0.5f, false},
    {"Player", "ice", true, 0.3f, 0.5f, false},
    {"player ", "ice", true, 0.3f, 0.5f, false},
    {"ice", "players", true, 0.3f, 0.5f, false},
    {"ice", nullptr, false, 0.0f, 0.0f, true},
    {"redball", nullptr, true, 1.0f, 0.0f, false},
    {"skeleton", nullptr, true, 0.0f, 0.5f, false},
    {"boss", nullptr, false, 0.0f, 0.5f, true},
    {"redball2", nullptr, true, 0.3f, 0.5f, false},
    {"spike", nullptr, true, 0.3f, 0.5f, false},
    {"door1", nullptr, true, 0.3f, 0.5f, false},
    {"player", nullptr, true, 0.0f, 0.0f, false},
    {"yellowball2", nullptr, false, 0.3f, 0.5f, true},
    // Kept as the tables print them: of the shot balls only "redball"
    // is stopped one-way by "fall"; "fall1" takes all four.
    {"redball", "fall", true, 1.0f, 0.0f, true},
    {"blueball", "fall", true, 1.0f, 0.0f, false},
    {"blueball", "fall1", true, 1.0f, 0.0f, true},
    // Rows of this stage that its neighbours lack or differ in.
    {"door3", "player", false, 0.0f, 0.5f, false},
    {"fall1", "door1", true, 0.0f, 0.5f, false},
    {"missile", "boss", true, 0.0f, 0.5f, true},
    {"ice", "boss", true, 0.0f, 0.5f, true},
    {"teleport", "player", true, 0.3f, 0.5f, true},
    {"player", "lightning", true, 0.3f, 0.5f, false},
};

// Level32's own edge-case table, the filter's general cases, and pairs
// that tell it from the other stages.
const GameTest::RuleCase kRulesLevel32[] = {
    {"player", "ice", true, 0.0f, 0.0f, true},
    {"ice", "player", false, 0.0f, 0.0f, false},
    {"redball", "door3", true, 1.0f, 0.0f, false},
    {"door3", "redball", true, 1.0f, 0.0f, false},
    {"player", "redball", false, 0.3f, 0.5f, false},
    {"redball", "player", false, 0.3f, 0.5f, false},
    {"player", "switch1", false, 0.0f, 0.0f, false},
    {"ice", "switch1", true, 0.0f, 0.5f, true},
    {"switch1", "ice", false, 0.0f, 0.5f, false},
    {"ice", "skeleton", false, 0.0f, 0.5f, false},
    {"skeleton", "ice", true, 0.0f, 0.5f, true},
    {"redball", "skeleton", true, 0.0f, 0.5f, true},
    {"skeleton", "redball", false, 0.0f, 0.5f, false},
    {"greenball", "boss", true, 0.0f, 0.5f, true},
    {"boss", "greenball", false, 0.0f, 0.5f, false},
    {"missile", "boss", true, 0.0f, 0.5f, true},
    {"teleport", "player", true, 0.3f, 0.5f, true},
    {"player", "teleport", false, 0.3f, 0.5f, false},
    {"fall2", "spike", true, 0.0f, 0.5f, false},
    {"skeleton", "skeleton", true, 0.3f, 0.5f, false},
    {"player", nullptr, true, 0.0f, 0.0f, false},
    {"redball", nullptr, true, 1.0f, 0.0f, false},
    {"skeleton", nullptr, true, 0.0f, 0.5f, false},
    {"boss", nullptr, false, 0.0f, 0.5f, true},
    {"redball2", nullptr, true, 0.3f, 0.5f, false},
    // Names no row knows, an empty name, and a name that differs in case.
    {"sprite1", "turretbase", true, 0.3f, 0.5f, false},
    {"", "", true, 0.3f, 0.5f, false},
    {"", nullptr, true, 0.3f, 0.5f, false},
    {"Player", "ice", true, 0.3f, 0.5f, false},
    // Value rows with a contact row: the floats are written either way.
    {"fall2", "door2", true, 0.0f, 0.5f, true},
    {"door2", "fall2", false, 0.0f, 0.5f, false},
    {"fall", "redball", false, 1.0f, 0.0f, false},
    {"redball", "fall", true, 1.0f, 0.0f, true},
    // The contact rows of "fall" and "fall1" name only "redball" of the
    // shot balls, as written: the others meet them two-sided.
    {"blueball", "fall", true, 1.0f, 0.0f, false},
    {"fall1", "yellowball", true, 1.0f, 0.0f, false},
    {"blueball", "fall2", true, 0.3f, 0.5f, true},
    {"erase", "boss", true, 0.0f, 0.5f, true},
    {"greenball2", nullptr, false, 0.3f, 0.5f, true},
    {"fall2", nullptr, false, 0.0f, 0.5f, true},
    // Pairs that tell this stage from its neighbours.
    {"lightning", "player", true, 0.3f, 0.5f, false},
    {"player", "missile", false, 0.3f, 0.5f, false},
    {"missile", "player", true, 0.3f, 0.5f, true},
    {"door4a", "player", false, 0.0f, 0.5f, false},
    {"player", "door4b", true, 0.0f, 0.5f, true},
};

// How many rows each of the stage's rule tables holds.
struct RuleSizes {
  std::size_t friction, restitution, contacts, geometryFriction, geometryRestitution, geometryVeto, geometryNoContact;
};

struct StageFacts {
  const char* name;
  std::uint32_t index;
  const Brenlow::StageContent& (*content)();
  // Objects of the HUD and play layers as built; the background and the
  // camera layer hold one each.
  std::size_t hudObjects, playObjects;
  // Sprites of the play layer: each has a collision object and the
  // animations of its actor (the HUD has two, the cursor and the sound
  // toggle; the background one).
  int playSprites;
  // Names of the play layer that occur more than once, and how often; every
  // other name, and every HUD name, occurs once. The boxes give balls only
  // in the challenge modes and leave on the first update.
  std::map<std::string, int> repeated;
  const char* music;
  // Segments the play layer's generated static file announces.
  std::uint32_t announcedSegments;
  RuleSizes ruleSizes;
  // Where the teleport leads: the next stage or a win screen.
  std::uint32_t nextLevel;
  std::span<const GameTest::RuleCase> rules;
};

void PrintTo(const StageFacts& stage, std::ostream* os) { *os << stage.name; }

const std::vector<StageFacts>& Stages() {
  static const std::vector<StageFacts> stages = {
      {"level11", 1, &Brenlow::StageContentLevel11, 15, 72, 68,
       {{"spike", 12}, {"box", 7}, {"ice", 4}, {"sprite0", 6}, {"sprite1", 3}, {"fall", 2}, {"fall1", 2}},
       "levelbgm", 40, {23, 35, 106, 8, 8, 6, 0}, 2, kRulesLevel11},
      {"level12", 2, &Brenlow::StageContentLevel12, 15, 69, 65,
       {{"spike", 10}, {"box", 6}, {"sprite0", 5}, {"sprite1", 6}, {"skeleton", 2}, {"fall", 2}, {"fall1", 2}},
       "levelbgm", 56, {27, 38, 102, 8, 9, 6, 0}, 3, kRulesLevel12},
      {"level13", 3, &Brenlow::StageContentLevel13, 15, 102, 98,
       {{"spike", 17},
        {"sprite1", 18},
        {"sprite0", 3},
        {"box", 5},
        {"fall2", 5},
        {"fall1", 2},
        {"skeleton", 4},
        {"ice", 3},
        {"switch1", 3},
        {"sparkwire", 3}},
       "levelbgm", 74, {55, 96, 170, 8, 10, 9, 0}, 4, kRulesLevel13},
      {"level21", 5, &Brenlow::StageContentLevel21, 15, 67, 62,
       {{"spike", 6},
        {"box", 5},
        {"sprite1", 5},
        {"sprite0", 3},
        {"fire", 2},
        {"ice", 2},
        {"skeleton", 2},
        {"fall2", 2},
        {"turretbase", 2},
        {"turrettop", 2}},
       "levelbgm", 37, {19, 41, 106, 8, 10, 7, 0}, 6, kRulesLevel21},
      {"level22", 6, &Brenlow::StageContentLevel22, 15, 99, 94,
       {{"spike", 12},
        {"sprite1", 14},
        {"box", 8},
        {"sprite0", 7},
        {"sparkwire", 3},
        {"fall2", 3},
        {"turretbase", 3},
        {"turrettop", 3},
        {"missile", 2},
        {"switch1", 2},
        {"skeleton", 2}},
       "levelbgm", 71, {43, 71, 144, 8, 10, 7, 0}, 7, kRulesLevel22},
      {"level23", 7, &Brenlow::StageContentLevel23, 15, 124, 119,
       {{"spike", 23},
        {"sprite1", 22},
        {"box", 7},
        {"turretbase", 7},
        {"turrettop", 7},
        {"skeleton", 7},
        {"sprite0", 6},
        {"ice", 2},
        {"sparkwire", 2},
        {"fall1", 2},
        {"fall2", 3}},
       "levelbgm", 81, {31, 56, 116, 8, 10, 0, 7}, 8, kRulesLevel23},
      {"level31", 9, &Brenlow::StageContentLevel31, 16, 144, 139,
       {{"sprite1", 27},
        {"spike", 26},
        {"box", 8},
        {"sprite0", 7},
        {"turretbase", 7},
        {"turrettop", 7},
        {"fire", 6},
        {"fall1", 5},
        {"ice", 4},
        {"skeleton", 4},
        {"sparkwire", 2},
        {"switch1", 2},
        {"fall", 2},
        {"missile", 2}},
       "bossbgm", 112, {31, 61, 120, 8, 10, 7, 0}, 10, kRulesLevel31},
      {"level32", 10, &Brenlow::StageContentLevel32, 16, 138, 133,
       {{"sprite1", 29},
        {"spike", 19},
        {"sprite0", 12},
        {"turretbase", 9},
        {"turrettop", 9},
        {"box", 7},
        {"skeleton", 6},
        {"sparkwire", 3},
        {"fall2", 2},
        {"missile", 2}},
       "bossbgm", 136, {35, 69, 132, 8, 11, 8, 0}, 11, kRulesLevel32},
  };
  return stages;
}

std::string StageName(const ::testing::TestParamInfo<StageFacts>& info) { return info.param.name; }

using GameTest::Held;
using GameTest::IsHud;
using GameTest::Name;
using GameTest::Number;

// The play-layer names whose every object is described in the stage's
// file: the player and what the game finds by name, the doors and wires,
// the boxes, spikes, turrets and the other repeated kinds whose classes and
// places the stages rely on. Every HUD object is described too.
const char* const kDescribedNames[] = {
    "player",    "pausemenu",   "pausetext",   "gcolor",      "text0",     "wintext",  "sprite0",
    "sprite2",   "sprite3",     "smoke",       "boss",        "box",       "spike",    "sparkwire",
    "openwire",  "turrettop",   "turretbase",  "missile",     "switch1",   "skeleton", "fall2",
    "ice",       "door1",       "door2",       "door3",       "door3a",    "door4",    "door4a",
    "door4b",    "smalldoora1", "smalldoora2", "smalldoora3"};

// One object's settings on one line: Describe's with its scale and turn,
// its animation count, a sound's play state and a particle system's
// emission rates and coordinates (a text's line breaks written as \n).
std::string Spot(Halvex::GameObject* o) {
  std::string line = GameTest::Describe(o);
  for (std::size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 2)) {
    line.replace(at, 1, "\\n");
  }
  line += " scale=" + Number(o->GetScaleX()) + "," + Number(o->GetScaleY()) + " rot=" + Number(o->GetRotationAngle());
  if (auto* sprite = dynamic_cast<Halvex::Sprite*>(o)) line += " animations=" + std::to_string(sprite->GetAnimationsCount());
  if (!dynamic_cast<Halvex::Sprite*>(o) && o->GetCollisionObject()) {
    line += " collision z=" + std::to_string(o->GetCollisionObject()->GetZCollision());
  }
  if (auto* sound = dynamic_cast<Halvex::Sound*>(o)) line += sound->IsPlaying() ? " sounding" : " silent";
  if (auto* system = dynamic_cast<Halvex::ParticleSystem*>(o)) {
    line += " rate=" + Number(system->GetEmissionRateMinimum()) + "-" + Number(system->GetEmissionRateMaximum());
    line += system->GetUseLocalCoordinates() ? " local" : " world";
  }
  return line;
}

std::string Place(Halvex::GameObject* o) { return Number(o->GetPosition().x) + "," + Number(o->GetPosition().y); }

// The stage's file of described objects and bodies: "<layer> <Spot line>"
// and "body <name> <x>,<y>" rows, "#" comments.
std::multiset<std::string> ExpectedLines(const char* stage) {
  const std::string path = std::string(BRENLOW_TEST_DATA) + "/stage_checks/" + stage + ".txt";
  std::ifstream in(path);
  EXPECT_TRUE(in) << path;
  std::multiset<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') lines.insert(line);
  }
  return lines;
}

// Every difference as a line to add ("+") or to drop ("-"), so that a
// changed object shows as its two lines.
void ExpectSameLines(const std::multiset<std::string>& got, const std::multiset<std::string>& expected) {
  std::ostringstream differences;
  for (const std::string& line : got) {
    if (got.count(line) != expected.count(line)) differences << "+ " << line << "\n";
  }
  for (const std::string& line : expected) {
    if (got.count(line) != expected.count(line)) differences << "- " << line << "\n";
  }
  EXPECT_TRUE(differences.str().empty()) << differences.str();
}

class StageBuildChecks : public GameTest::StageBuildTest, public ::testing::WithParamInterface<StageFacts> {
protected:
  StageBuildChecks() : StageBuildTest(GetParam().index) {}
};

class StagePlayChecks : public GameTest::StagePlayTest, public ::testing::WithParamInterface<StageFacts> {
protected:
  StagePlayChecks() : StagePlayTest(GetParam().index) {}
};

TEST_P(StageBuildChecks, LayersHoldTheStageObjectsByNameWithTheirCollisionBodiesAndHudFlags) {
  const StageFacts& stage = GetParam();
  Build();
  const std::vector<Halvex::GameObject*> hud = Objects(0), play = Objects(1), background = Objects(2),
                                         camera = Objects(3);
  EXPECT_EQ(hud.size(), stage.hudObjects);
  EXPECT_EQ(play.size(), stage.playObjects);
  ASSERT_EQ(background.size(), 1u);
  ASSERT_EQ(camera.size(), 1u);
  EXPECT_EQ(Name(camera[0]), "camera0");
  GameTest::ExpectNameCounts(hud, {});
  GameTest::ExpectNameCounts(play, stage.repeated);

  // The four texts, the cursor and the sound toggle are drawn as HUD; the
  // cursor and the toggle alone collide, and nothing of the HUD has a body.
  int hudCollisions = 0, hudFlags = 0, playCollisions = 0;
  for (Halvex::GameObject* o : hud) {
    hudCollisions += o->GetCollisionObject() != nullptr;
    hudFlags += IsHud(o);
    EXPECT_EQ(o->GetPhysicsId(), 0u) << Name(o);
  }
  for (Halvex::GameObject* o : play) {
    playCollisions += o->GetCollisionObject() != nullptr;
    EXPECT_FALSE(IsHud(o)) << Name(o);
  }
  EXPECT_EQ(hudCollisions, 2);
  EXPECT_EQ(hudFlags, 6);
  EXPECT_EQ(playCollisions, stage.playSprites);
  EXPECT_FALSE(IsHud(background[0]));
  EXPECT_EQ(background[0]->GetCollisionObject(), nullptr);
  // The background picture's actor, shapes and all, though it collides with nothing.
  EXPECT_EQ(dynamic_cast<Halvex::Sprite*>(background[0])->GetCollisionActorIndex(), 32);

  // Each turret top stands exactly on a base.
  std::multiset<std::string> tops, bases;
  for (Halvex::GameObject* o : play) {
    if (Name(o) == "turrettop") tops.insert(Place(o));
    if (Name(o) == "turretbase") bases.insert(Place(o));
  }
  EXPECT_EQ(tops, bases);
}

// The objects the game and its players rely on, and every body, as the
// stage's file describes them.
TEST_P(StageBuildChecks, TheDescribedObjectsAndTheBodiesAreAsTheStageFileHasThem) {
  Build();
  const std::set<std::string> described(std::begin(kDescribedNames), std::end(kDescribedNames));
  std::multiset<std::string> got;
  for (Halvex::GameObject* o : Objects(0)) got.insert("0 " + Spot(o));
  for (Halvex::GameObject* o : Objects(1)) {
    if (described.count(Name(o))) got.insert("1 " + Spot(o));
    if (o->GetPhysicsId() != 0) got.insert("body " + Name(o) + " " + Place(o));
  }
  ExpectSameLines(got, ExpectedLines(GetParam().name));
}

// The level factory with a note of every layer it fills: its objects and
// the static segments its collision layer holds right after, since a
// layer's file is read as the last step of filling it.
class NotingFactory : public Brenlow::MyLevelFactory {
public:
  std::vector<std::string> filled;

protected:
  void FillLayer(std::uint32_t index, std::uint32_t layer) override {
    MyLevelFactory::FillLayer(index, layer);
    const Collision2D::CollisionLayer* statics =
        Halvex::Game::GetInstance()->GetCollisionEngine()->GetLayer(layers[layer]->GetCollisionId());
    filled.push_back(std::to_string(index) + "/" + std::to_string(layer) + " objects=" +
                     std::to_string(Held(layers[layer]).size()) +
                     " segments=" + std::to_string(statics ? statics->GetLineSegmentsNumber() : 0));
  }
};

// The layers are filled 0 to 3, each reading its own file last: only the
// play layer's holds geometry (slot 0 counts as a segment).
TEST_P(StageBuildChecks, TheStaticFilesAreReadInLayerOrderEachIntoItsLayer) {
  const StageFacts& stage = GetParam();
  Core::SmartPtr<NotingFactory> noting = new NotingFactory();
  factory = noting;
  Build();
  const std::string at = std::to_string(stage.index) + "/";
  EXPECT_EQ(noting->filled,
            (std::vector<std::string>{
                at + "0 objects=" + std::to_string(stage.hudObjects) + " segments=1",
                at + "1 objects=" + std::to_string(stage.playObjects) +
                    " segments=" + std::to_string(stage.announcedSegments + 1),
                at + "2 objects=1 segments=1", at + "3 objects=1 segments=1"}));
  const Brenlow::StageData& data = stage.content().Data();
  ASSERT_EQ(data.layers.size(), 4u);
  for (std::uint32_t k = 0; k < 4; ++k) {
    EXPECT_EQ(data.layers[k].index, k);
    EXPECT_EQ(data.layers[k].collisionFile,
              "level" + std::to_string(stage.index) + "_layer" + std::to_string(k) + ".txt");
  }
}

// The actor table is written apart from the stage data, so a slip in a grid
// or a delay list shows here.
TEST_P(StageBuildChecks, EverySpriteHasTheAnimationsAndFramesOfItsActor) {
  Build();
  int sprites = 0;
  for (std::uint32_t k = 0; k < 3; ++k) sprites += GameTest::ExpectSpritesMatchTheirActors(Objects(k));
  EXPECT_EQ(sprites, 2 + GetParam().playSprites + 1);
}

TEST_P(StageBuildChecks, BuildingTwiceGivesTheSameObjects) {
  const StageFacts& stage = GetParam();
  Build();
  const std::vector<std::string> first = DescribeAll();
  ASSERT_EQ(first.size(), stage.hudObjects + stage.playObjects + 1 + 1);
  Build();
  EXPECT_EQ(DescribeAll(), first);
}

// The tables come out of the data file with as many rows as the stage has
// rules.
TEST_P(StageBuildChecks, TheRuleTablesHoldEveryRule) {
  const RuleSizes& sizes = GetParam().ruleSizes;
  const Brenlow::RuleTables& tables = GetParam().content().Rules().Tables();
  EXPECT_EQ(tables.friction.size(), sizes.friction);
  EXPECT_EQ(tables.restitution.size(), sizes.restitution);
  EXPECT_EQ(tables.contacts.size(), sizes.contacts);
  EXPECT_EQ(tables.geometryFriction.size(), sizes.geometryFriction);
  EXPECT_EQ(tables.geometryRestitution.size(), sizes.geometryRestitution);
  EXPECT_EQ(tables.geometryVeto.size(), sizes.geometryVeto);
  EXPECT_EQ(tables.geometryNoContact.size(), sizes.geometryNoContact);
}

// After the first updates the ball boxes have left (they give balls only in
// the challenge modes), the music plays at the game's volume, and the play
// layer holds as many segments as its generated file announces, plus slot
// 0; the other layers' files are empty.
TEST_P(StagePlayChecks, TheLayersKeepTheirObjectsAndThePlayLayerReadsItsGeneratedGeometry) {
  const StageFacts& stage = GetParam();
  EXPECT_EQ(Held(Layer(0)).size(), stage.hudObjects);
  EXPECT_EQ(Held(Layer(1)).size(), stage.playObjects - static_cast<std::size_t>(stage.repeated.at("box")));
  for (Halvex::GameObject* o : Held(Layer(1))) EXPECT_NE(Name(o), "box");
  EXPECT_EQ(Held(Layer(2)).size(), 1u);
  EXPECT_EQ(Held(Layer(3)).size(), 1u);

  auto* music = dynamic_cast<Halvex::Sound*>(Find(0, stage.music));
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FLOAT_EQ(music->GetVolume(), 0.2f);

  const std::string file = "level" + std::to_string(stage.index) + "_layer";
  EXPECT_EQ(GameTest::AnnouncedSegments(file + "1.txt"), stage.announcedSegments);
  EXPECT_EQ(StaticSegments(1), stage.announcedSegments + 1);
  EXPECT_EQ(StaticCircles(1), 1u);
  for (std::uint32_t k : {0u, 2u, 3u}) {
    EXPECT_EQ(GameTest::AnnouncedSegments(file + std::to_string(k) + ".txt"), 0u) << k;
    EXPECT_EQ(StaticSegments(k), 1u) << k;
  }
}

TEST_P(StagePlayChecks, TheGameAsksTheStageRules) { GameTest::ExpectRules(driver->Game(), GetParam().rules); }

TEST_P(StagePlayChecks, ThePlayerOnTheTeleportReachesTheNextLevel) {
  GameTest::ExpectFinish(*driver, GetParam().nextLevel);
}

TEST_P(StagePlayChecks, ThePlayerOnASpikeDiesAndTheStageIsRebuilt) { GameTest::ExpectDeathAndRebuild(*driver); }

INSTANTIATE_TEST_SUITE_P(EveryStage, StageBuildChecks, ::testing::ValuesIn(Stages()), StageName);
INSTANTIATE_TEST_SUITE_P(EveryStage, StagePlayChecks, ::testing::ValuesIn(Stages()), StageName);

}  // namespace
}  // namespace StageChecksTest
