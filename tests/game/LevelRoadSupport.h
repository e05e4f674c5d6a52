#pragma once
// The level road as a player walks it: the intro runs its course to the
// menu, Enter and Enter start "level11", the developer keys (Ctrl+J+U, then
// L) take every stage on to the next level, a left click takes each win
// screen and the credits on, and the credits lead back to the menu. After
// the given number of rounds Escape on the menu's first page ends the game.
//
// The walker is told of every pass of the game's loop before the frame
// runs, reads what the last frame left and sets the input of the next one,
// so the same walk runs on the engine's main loop and on the test driver.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/brenlow_MyGame.h"
#include "tests/input/FakeInputSourceSupport.h"

namespace GameTest {

// One level reached on the road, as found the pass after its switch.
struct RoadVisit {
  std::uint32_t index = 0;
  // The pass whose frame built the level (1 for the starting level).
  int pass = 0;
  std::string name;      // the level's own name, "<none>" without a level
  std::uint32_t layers = 0;
  std::uint32_t objects = 0;  // game objects over every layer, two passes on
  std::size_t collisionAssets = 0;
};

// The level indices of a whole road, from a stage's start to the menu.
extern const std::vector<std::uint32_t> kRoadFromLevel11;

class LevelRoadWalker {
public:
  static constexpr int kReservedRounds = 64;
  // rounds: walks of the road before Escape ends the game (0: Escape on the
  // first menu). The log of up to kReservedRounds rounds is reserved here.
  LevelRoadWalker(InputTest::FakeInputSource& input, int rounds);

  // Called once per pass, before the frame: observes, then sets the input.
  void Step(Brenlow::MyGame& game);
  // Escape has been given on the menu's first page, or the walk got stuck.
  bool Done() const { return done_; }
  // Why the walk stopped early; empty when it did not.
  const std::string& Stuck() const { return stuck_; }

  const std::vector<RoadVisit>& Visits() const { return visits_; }
  int RoundsDone() const { return roundsDone_; }
  // Told at the pass that finds the menu again after round r (1 to rounds).
  std::function<void(int round)> onRound;

private:
  void Arrive(Brenlow::MyGame& game, std::uint32_t index);
  void SetInput(std::uint32_t index, int since);
  void Key(int engineKey, bool down);

  InputTest::FakeInputSource& input_;
  int rounds_;
  int roundsDone_ = 0;
  int pass_ = 0;
  int since_ = 0;  // passes since the current level was found
  bool started_ = false;
  std::uint32_t current_ = 0;
  bool done_ = false;
  std::string stuck_;
  std::vector<RoadVisit> visits_;
};

}  // namespace GameTest
