#pragma once
// A stage's solution: a player's whole way through it, kept as a file of
// the scripted-play steps (tests/game/ScriptedPlaySupport.h), one step a
// line, with '#' comment lines saying what each group of steps is for.
// The same session plays in the stage solution test and in the tool that
// helps to write one (tests/game/session/), on a game set up alike: the stage
// built as a switch to it builds it, the default options (the casual mode
// with its full stocks), a saves folder of its own for the replay.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "halvex/Halvex_GameObject.h"
#include "tests/game/GameDriverSupport.h"

namespace GameTest {

// The file's steps joined into one session text; comments and blank lines
// dropped. Empty with error set when the file cannot be read.
std::string ReadSolution(const std::string& path, std::string& error);

// A driver whose game starts at the stage of that index, its saved games
// and replays in a "Saves" folder of the driver's working folder (beside a
// link to the real resources), so that parallel runs never share a file.
// The first frame, which builds the stage, has run.
std::unique_ptr<GameDriver> MakeSolutionDriver(std::uint32_t levelIndex);
// Undoes the driver's directory override once the driver is gone.
void EndSolutionDriver(std::unique_ptr<GameDriver>& driver);

// The objects of that name on the current level, in layer and build order.
std::vector<Halvex::GameObject*> ObjectsNamed(GameDriver& driver, const char* name);
// The id of the object of that name nearest to (x, y), 0 when there is none.
std::uint32_t IdNear(GameDriver& driver, const char* name, float x, float y);
// The object of that name and id, null once it is gone.
Halvex::GameObject* ObjectWithId(GameDriver& driver, const char* name, std::uint32_t id);
// Whether an object of that name is inside the play band (prototypes are
// stored below it).
bool InPlay(GameDriver& driver, const char* name);
// The open state of the first door of that name, -1 when there is none.
std::int32_t DoorOpen(GameDriver& driver, const char* name);

// What a stage's step-by-step checks read of the player in one frame.
struct PlayerMoment {
  bool dead = false;
  float x = 0.0f, y = 0.0f;
  std::int32_t onGround = 0;
  std::uint32_t level = 0;
};
PlayerMoment ReadPlayer(GameDriver& driver);

}  // namespace GameTest
