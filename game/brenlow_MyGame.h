#pragma once
// The game's application: the engine's game with the player's four option
// fields, the options file read at the first frame and written by the
// menu's Exit, the per-frame fullscreen, volume and mute keys, the frozen
// physics of a paused stage, and the hand-over of every proposed contact to
// the current stage's collision rules.

#include <cstdint>

#include "core/Core_Object.h"
#include "halvex/Halvex_Game.h"

namespace Brenlow {

class MyLevelFactory;

// The settings record the game runs with: 1024 x 768, 85 Hz asked for in
// fullscreen, no multisampling, windowed, vertical sync on.
Engine::ApplicationSettings GameSettings();

// The level the game starts at: the intro.
inline constexpr std::uint32_t kStartingLevel = 13;

class MyGame : public Halvex::Game {
public:
  MyGame(MyLevelFactory* factory, const Engine::ApplicationSettings& settings, std::uint32_t startingLevelIndex);

  void OnGameStart() override;
  void PreUpdate(float dt) override;
  bool FilterCollision(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction) override;

  // Writes "options.txt" in the working folder; false (and the old file
  // kept) when it could not be written.
  bool SaveOptions();

  // Where the options live; tests point it elsewhere.
  static const char* OptionsPath();

  // The option fields every game class reads and writes.
  std::int32_t gameMode = 0;
  std::int32_t mouseCycle = 1;
  std::int32_t paused = 0;
  std::int32_t soundOff = 0;

private:
  void ChangeVolume(double by);
};

// The running game, null before it is made.
MyGame* GetMyGame();

// What the program's CreateApplication hands to the engine: a new level
// factory and the game built on it, starting at the intro.
Core::SmartPtr<MyGame> MakeApplication();

}  // namespace Brenlow
