#pragma once
// The running game's observable state as lines of text, for tests that
// compare two runs or two moments: every held object of the current level
// by layer, class and name with its place, velocity, animation and frame and
// what its last collision pass found (the objects and shapes it touched),
// the player's gameplay fields, MyGame's option fields, the level index and
// how many objects bear each name. Floats are written exactly, so two
// states are equal only when every bit is.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game/brenlow_MyGame.h"

namespace GameTest {

struct GameState {
  std::uint32_t levelIndex = 0;
  std::vector<std::string> objects;
  std::string player;  // empty when the level has no player
  std::string myGame;
  std::map<std::string, int> counts;
};

GameState SnapshotOf(Brenlow::MyGame& game);

// Every object the current level's layers hold, layer by layer in their
// order, each with its layer's index; none without a level.
std::vector<std::pair<std::uint32_t, Halvex::GameObject*>> HeldObjectsOf(Halvex::Game& game);

// One test failure per part that differs, naming at most a few of the
// differing object lines; label says which comparison it was.
void ExpectSameState(const GameState& expected, const GameState& actual, const std::string& label);

}  // namespace GameTest
