// brenlow_session: plays a stage solution (or any scripted session) on the
// real game, headless, and prints what happens, to help write one by hand:
//
//   brenlow_session LEVEL FILE [--frames N] [--every N] [--watch a,b]
//
// LEVEL is the level index (1 for level11), FILE a solution file as kept
// in tests/game/data/solutions/. Every frame on which an object of the play
// layer comes or goes prints a line ("+ice 123 (148,-176)"); every N frames
// (10 by default) a status line gives the player's place, velocity, ground
// flag, colour and stocks, and the place and animation of each object whose
// name is watched. It stops at the player's death, at a level switch, or N
// frames after the session's last step (200 by default). Run it under an X
// server (xvfb-run -a) with sound on OpenAL's null output, from the build's
// bin folder (the game reads Resources beside it).

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "game/brenlow_DoorClass.h"
#include "game/brenlow_PlayerClass.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Sprite.h"
#include "tests/game/ScriptedPlaySupport.h"
#include "tests/game/SolutionSupport.h"

namespace {

struct Seen {
  std::string name;
  float x = 0, y = 0;
};

std::string Str(const Core::String& s) { return std::string(s.data(), s.size()); }

std::map<std::uint32_t, Seen> PlayLayerObjects(GameTest::GameDriver& driver) {
  std::map<std::uint32_t, Seen> out;
  Halvex::Level* level = driver.Game().GetCurrentLevel();
  if (!level || level->GetLayersCount() < 2) return out;
  std::vector<Halvex::GameObject*> held;
  level->GetLayer(1)->GetHeldObjects(held);
  for (Halvex::GameObject* o : held) out[o->GetID()] = {Str(o->GetName()), o->GetPositionX(), o->GetPositionY()};
  return out;
}

std::vector<std::string> Split(const std::string& list) {
  std::vector<std::string> out;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    if (!item.empty()) out.push_back(item);
  }
  return out;
}

int Usage() {
  std::fprintf(stderr, "usage: brenlow_session LEVEL FILE [--frames N] [--every N] [--watch a,b]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  const auto levelIndex = static_cast<std::uint32_t>(std::atoi(argv[1]));
  int tail = 200, every = 10;
  std::vector<std::string> watched;
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--frames") {
      tail = std::atoi(argv[i + 1]);
    } else if (flag == "--every") {
      every = std::max(1, std::atoi(argv[i + 1]));
    } else if (flag == "--watch") {
      watched = Split(argv[i + 1]);
    } else {
      return Usage();
    }
  }
  std::string error;
  const std::string text = GameTest::ReadSolution(argv[2], error);
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const GameTest::Scenario scenario = GameTest::ParseScenario(text);
  if (!scenario.error.empty()) {
    std::fprintf(stderr, "%s\n", scenario.error.c_str());
    return 1;
  }

  std::unique_ptr<GameTest::GameDriver> driver = GameTest::MakeSolutionDriver(levelIndex);
  // Frame 1 of the session is the stage's first update.
  GameTest::Schedule(*driver, scenario);
  std::map<std::uint32_t, Seen> before = PlayLayerObjects(*driver);
  const int last = scenario.LastFrame() + tail;
  int result = 0;
  for (int f = 1; f <= last; ++f) {
    driver->Frame();
    if (driver->Game().GetCurrentLevelIndex() != levelIndex || driver->Game().IsLevelSwitchPending()) {
      std::printf("%5d level switch to %u\n", f, driver->Game().GetCurrentLevelIndex());
      break;
    }
    const std::map<std::uint32_t, Seen> now = PlayLayerObjects(*driver);
    std::string events;
    for (const auto& [id, seen] : now) {
      if (!before.count(id)) events += " +" + seen.name + " " + std::to_string(id) + " (" +
                                       std::to_string(static_cast<int>(seen.x)) + "," +
                                       std::to_string(static_cast<int>(seen.y)) + ")";
    }
    for (const auto& [id, seen] : before) {
      if (!now.count(id)) events += " -" + seen.name + " " + std::to_string(id) + " (" +
                                    std::to_string(static_cast<int>(seen.x)) + "," +
                                    std::to_string(static_cast<int>(seen.y)) + ")";
    }
    before = now;
    if (!events.empty()) std::printf("%5d%s\n", f, events.c_str());
    const std::vector<Halvex::GameObject*> players = GameTest::ObjectsNamed(*driver, "player");
    auto* player = players.empty() ? nullptr : dynamic_cast<Brenlow::PlayerClass*>(players[0]);
    if (!player) continue;
    if (f % every == 0 || player->dead) {
      std::printf("%5d player (%.1f,%.1f) v (%.1f,%.1f) ground %d colour %d stocks %d/%d/%d", f,
                  player->GetPositionX(), player->GetPositionY(), player->horizontalVelocity,
                  player->verticalVelocity, player->onGround, player->selectedColor, player->ballStock[1],
                  player->ballStock[2], player->ballStock[4]);
      for (const std::string& name : watched) {
        for (Halvex::GameObject* o : GameTest::ObjectsNamed(*driver, name.c_str())) {
          std::printf(" | %s %u (%.1f,%.1f)", name.c_str(), o->GetID(), o->GetPositionX(), o->GetPositionY());
          if (auto* sprite = dynamic_cast<Halvex::Sprite*>(o)) std::printf(" a%u", sprite->GetCurrentAnimationIndex());
          if (auto* door = dynamic_cast<Brenlow::DoorClass*>(o)) std::printf(" open=%d", door->open);
        }
      }
      std::printf("\n");
    }
    if (player->dead) {
      std::printf("%5d the player died\n", f);
      result = 3;
      break;
    }
  }
  GameTest::EndSolutionDriver(driver);
  return result;
}
