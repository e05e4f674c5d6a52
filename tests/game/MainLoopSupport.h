#pragma once
// The whole program on the engine's own main loop (Engine::Main), as the
// executable runs it, with a script of the test's called at the start of
// every pass: the game is the application's MyGame with the frame-rate lock
// off. The test executable that links this file gets its CreateApplication
// from here, so every main-loop test of it shares one script slot.

#include <functional>
#include <string>

#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_MyGame.h"

namespace GameTest {

// The game with a hook at the start of every pass of the main loop, given
// the number of the frame about to run (1 for the first).
class ScriptedGame : public Brenlow::MyGame {
public:
  using Script = std::function<void(ScriptedGame&, int)>;
  ScriptedGame(Brenlow::MyLevelFactory* factory, Script script);
  void BeginFrame() override;
  int Frames() const { return frame_; }

private:
  Script script_;
  int frame_ = 0;
};

// A temporary working folder for the whole program, holding options.txt
// with the given bytes; the previous folder comes back, and the temporary
// one goes, at the end of the scope. Empty Path() when it could not be made.
class WorkingFolder {
public:
  explicit WorkingFolder(const std::string& options);
  ~WorkingFolder();
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  const std::string& Path() const { return path_; }
  std::string Read(const char* name) const;

private:
  std::string path_, previous_;
};

// Runs Engine::Main("") with the script and returns its exit code. The
// script is dropped afterwards, so a later run starts clean.
int RunMainLoop(ScriptedGame::Script script);

}  // namespace GameTest
