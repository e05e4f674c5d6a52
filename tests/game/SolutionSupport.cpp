/*
 * Prepares a game for replaying a stage's solution and reads its state back for checks.
 * ReadSolution supplies the session text, MakeSolutionDriver the running game, and
 * EndSolutionDriver must follow to lift the process-wide directory override. The queries look
 * objects up by name on the current level at each call and keep nothing between calls.
 */
#include "tests/game/SolutionSupport.h"

#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "game/brenlow_DoorClass.h"
#include "game/brenlow_MyGame.h"
#include "game/brenlow_PlayerClass.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Level.h"

namespace GameTest {

std::string ReadSolution(const std::string& path, std::string& error) {
  std::ifstream in(path);
  if (!in) {
    error = "cannot open " + path;
    return {};
  }
  std::string text, line;
  while (std::getline(in, line)) {
    const std::size_t first = line.find_first_not_of(" \t\r");
    // Only whole lines count as comments; a '#' after a step stays in the text.
    if (first == std::string::npos || line[first] == '#') continue;
    text += line.substr(first);
    text += ";\n";
  }
  error.clear();
  return text;
}

std::unique_ptr<GameDriver> MakeSolutionDriver(std::uint32_t levelIndex) {
  auto driver = std::make_unique<GameDriver>(std::string(kWindowedOptions), [levelIndex] {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::create_directories(here / "Saves");
    // Must be read before the override below, or the link would point into the working folder
    // itself.
    const Core::String real = Halvex::Game::GetDirectory();
    std::filesystem::create_directory_symlink(std::filesystem::path(std::string(real.data(), real.size())) / "Resources",
                                              here / "Resources");
    Halvex::Game::SetDirectoryForTesting(Core::ToCoreString(here.string()));
    return MakeGameAt(levelIndex);
  });
  driver->Frame();
  return driver;
}

void EndSolutionDriver(std::unique_ptr<GameDriver>& driver) {
  // The game goes first, so that its teardown still sees the overridden directory.
  driver.reset();
  Halvex::Game::SetDirectoryForTesting("");
}

std::vector<Halvex::GameObject*> ObjectsNamed(GameDriver& driver, const char* name) {
  std::vector<Halvex::GameObject*> found;
  // With no current level the list stays empty, which the callers treat as nothing found.
  if (Halvex::Level* level = driver.Game().GetCurrentLevel()) level->GetGameObjectsByName(name, found);
  return found;
}

std::uint32_t IdNear(GameDriver& driver, const char* name, float x, float y) {
  std::uint32_t id = 0;
  float best = std::numeric_limits<float>::max();
  for (Halvex::GameObject* o : ObjectsNamed(driver, name)) {
    const float dx = o->GetPositionX() - x, dy = o->GetPositionY() - y;
    // Squared distances order the same as real ones, so no root is needed. On a tie the earlier
    // object wins.
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      id = o->GetID();
    }
  }
  return id;
}

Halvex::GameObject* ObjectWithId(GameDriver& driver, const char* name, std::uint32_t id) {
  for (Halvex::GameObject* o : ObjectsNamed(driver, name)) {
    if (o->GetID() == id) return o;
  }
  return nullptr;
}

bool InPlay(GameDriver& driver, const char* name) {
  for (Halvex::GameObject* o : ObjectsNamed(driver, name)) {
    if (o->GetPositionY() > -420.0f) return true;
  }
  return false;
}

std::int32_t DoorOpen(GameDriver& driver, const char* name) {
  const std::vector<Halvex::GameObject*> doors = ObjectsNamed(driver, name);
  // An object of that name that is not a DoorClass also gives -1.
  auto* door = doors.empty() ? nullptr : dynamic_cast<Brenlow::DoorClass*>(doors[0]);
  return door ? door->open : -1;
}

PlayerMoment ReadPlayer(GameDriver& driver) {
  PlayerMoment m;
  m.level = driver.Game().GetCurrentLevelIndex();
  const std::vector<Halvex::GameObject*> players = ObjectsNamed(driver, "player");
  // Without a player the defaults remain, and only level is filled in.
  if (auto* p = players.empty() ? nullptr : dynamic_cast<Brenlow::PlayerClass*>(players[0])) {
    m.dead = p->dead != 0;
    m.x = p->GetPositionX();
    m.y = p->GetPositionY();
    m.onGround = p->onGround;
  }
  return m;
}

}  // namespace GameTest
