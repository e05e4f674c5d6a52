// The checks every stage shares, as one suite over the eight stages with
// each stage's own numbers as data: every sprite matches its collision
// actor, building twice gives the same objects, the game asks the stage's
// collision rules while it is the current level, the teleport leads to the
// next level and a spike kills and rebuilds. What is one stage's own (its
// layers' contents, its spot values, its rule cases, its mechanics) stays in
// tests/game/gl/Level<NN>Test.cpp.

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "tests/game/StageTestSupport.h"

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
    // Geometry. A geometry veto also sets the flag (the toolkit's rule).
    {"ice", nullptr, false, 0.0f, 0.0f, true},
    {"redball", nullptr, true, 1.0f, 0.0f, false},
    {"skeleton", nullptr, true, 0.0f, 0.5f, false},
    {"blueball2", nullptr, false, 0.3f, 0.5f, true},
    {"redball2", nullptr, true, 0.3f, 0.5f, false},
    {"fall2", nullptr, false, 0.0f, 0.5f, true},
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

struct StageFacts {
  const char* name;
  std::uint32_t index;
  // Sprites of layers 0 to 2 (the HUD sprites, the play layer's, the
  // background's), each checked against its actor.
  int spritesWithActors;
  // Objects of the four layers as built.
  std::size_t builtObjects;
  // Where the teleport leads: the next stage or a win screen.
  std::uint32_t nextLevel;
  std::span<const GameTest::RuleCase> rules;
};

const StageFacts kStages[] = {
    {"level11", 1, 2 + 68 + 1, 15 + 72 + 1 + 1, 2, kRulesLevel11},
    {"level12", 2, 2 + 65 + 1, 15 + 69 + 1 + 1, 3, kRulesLevel12},
    {"level13", 3, 2 + 98 + 1, 15 + 102 + 1 + 1, 4, kRulesLevel13},
    {"level21", 5, 2 + 62 + 1, 15 + 67 + 1 + 1, 6, kRulesLevel21},
    {"level22", 6, 2 + 94 + 1, 15 + 99 + 1 + 1, 7, kRulesLevel22},
    {"level23", 7, 2 + 119 + 1, 15 + 124 + 1 + 1, 8, kRulesLevel23},
    {"level31", 9, 2 + 139 + 1, 16 + 144 + 1 + 1, 10, kRulesLevel31},
    {"level32", 10, 2 + 133 + 1, 16 + 138 + 1 + 1, 11, kRulesLevel32},
};

std::string StageName(const ::testing::TestParamInfo<StageFacts>& info) { return info.param.name; }

class StageBuildChecks : public GameTest::StageBuildTest, public ::testing::WithParamInterface<StageFacts> {
protected:
  StageBuildChecks() : StageBuildTest(GetParam().index) {}
};

class StagePlayChecks : public GameTest::StagePlayTest, public ::testing::WithParamInterface<StageFacts> {
protected:
  StagePlayChecks() : StagePlayTest(GetParam().index) {}
};

// The actor table is written apart from the stage data, so a slip in a grid
// or a delay list shows here.
TEST_P(StageBuildChecks, EverySpriteHasTheAnimationsAndFramesOfItsActor) {
  Build();
  int sprites = 0;
  for (std::uint32_t k = 0; k < 3; ++k) sprites += GameTest::ExpectSpritesMatchTheirActors(Objects(k));
  EXPECT_EQ(sprites, GetParam().spritesWithActors);
}

TEST_P(StageBuildChecks, BuildingTwiceGivesTheSameObjects) {
  Build();
  const std::vector<std::string> first = DescribeAll();
  ASSERT_EQ(first.size(), GetParam().builtObjects);
  Build();
  EXPECT_EQ(DescribeAll(), first);
}

TEST_P(StagePlayChecks, TheGameAsksTheStageRules) { GameTest::ExpectRules(driver->Game(), GetParam().rules); }

TEST_P(StagePlayChecks, ThePlayerOnTheTeleportReachesTheNextLevel) {
  GameTest::ExpectFinish(*driver, GetParam().nextLevel);
}

TEST_P(StagePlayChecks, ThePlayerOnASpikeDiesAndTheStageIsRebuilt) { GameTest::ExpectDeathAndRebuild(*driver); }

INSTANTIATE_TEST_SUITE_P(EveryStage, StageBuildChecks, ::testing::ValuesIn(kStages), StageName);
INSTANTIATE_TEST_SUITE_P(EveryStage, StagePlayChecks, ::testing::ValuesIn(kStages), StageName);

}  // namespace
}  // namespace StageChecksTest
