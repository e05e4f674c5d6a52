#pragma once
// Runs the real game headless, frame by frame, for the game's tests: the
// frame-rate lock off and a fake clock that moves 1/60 s per frame, so every
// update gets the same dt; a temporary working folder holding the
// options.txt the test asks for (by default the defaults, windowed); input
// from a fake source at the platform layer, changed by actions scheduled at
// frame numbers. Needs a display (Xvfb) and OpenAL's null output.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "core/Core_Object.h"
#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_MyGame.h"
#include "renderer/Renderer_Adapter.h"
#include "tests/input/FakeInputSourceSupport.h"

namespace GameTest {

// An options file as the game writes it with its defaults, windowed.
inline constexpr const char* kWindowedOptions = "blheader\n0\n1\n0\n5\n0\n";

inline constexpr float kFrameTime = 1.0f / 60.0f;

// The driver's games draw one frame in this many (Halvex::Game::
// SetDrawInterval): the tests read the game's state, which the frames in
// between reach exactly as drawn ones do, and every draw path still runs in
// every longer session. HALVEX_TEST_DRAW_INTERVAL=N in the environment
// draws one in N instead (1: every frame, as the game does).
inline constexpr std::uint32_t kDrawInterval = 16;
// kDrawInterval, or the environment's choice.
std::uint32_t DrawInterval();

// The game's level factory with every stage laid out (layers, camera,
// viewport) but left empty: no objects and no static geometry, for tests
// that bring their own objects into a stage. The menu and the screens keep
// their content.
class EmptyStagesFactory : public Brenlow::MyLevelFactory {
protected:
  void FillLayer(std::uint32_t index, std::uint32_t layer) override;
};

// The game as the application makes it, on an EmptyStagesFactory.
Core::SmartPtr<Brenlow::MyGame> MakeGameWithEmptyStages();

// The game's level factory with every level laid out but left empty, the
// menu and the screens too.
class EmptyLevelsFactory : public Brenlow::MyLevelFactory {
protected:
  void FillLayer(std::uint32_t, std::uint32_t) override {}
};

// The game as the application makes it, but started at the level of that
// index: its first frame builds and starts that level as a switch to it
// would (its objects numbered from the start), without building the intro
// first. For tests about a stage, not about the way there.
Core::SmartPtr<Brenlow::MyGame> MakeGameAt(std::uint32_t levelIndex);

// MakeGameAt for a maker of GameDriver, with the game's folder the driver's
// temporary one: an empty saves folder of its own beside the real
// resources, linked in, so that parallel runs never share saved games or
// replays. Set Halvex::Game::SetDirectoryForTesting back to "" once the
// driver has gone.
Core::SmartPtr<Brenlow::MyGame> MakeGameWithSavesAt(std::uint32_t levelIndex);

// The game as the application makes it, at its starting level, on an
// EmptyLevelsFactory: the window, the GL context, the engines and the game
// classes for a test that builds the levels it looks at on a factory of its
// own, at the least cost.
Core::SmartPtr<Brenlow::MyGame> MakeGameWithEmptyLevels();

class GameDriver {
public:
  // options: the bytes of options.txt, or nullopt for no file at all.
  explicit GameDriver(std::optional<std::string> options = std::string(kWindowedOptions));
  // The same with a game of the test's making (another level factory or
  // starting level), made once the folder, the clock and the input are set.
  GameDriver(std::optional<std::string> options, const std::function<Core::SmartPtr<Brenlow::MyGame>()>& make);
  ~GameDriver();
  GameDriver(const GameDriver&) = delete;
  GameDriver& operator=(const GameDriver&) = delete;

  Brenlow::MyGame& Game() { return *game_; }

  // Whether draw calls reach pixels. The driver starts with rasterizing off
  // and one frame in DrawInterval() drawn: the game's tests look at its
  // state, not at pixels, and software GL spends most of a frame filling
  // them. Every GL call of a drawn frame is still made and checked. A test
  // or benchmark that reads pixels or times whole frames says whether it
  // wants them filled, and from then on every frame is drawn.
  void Rasterize(bool on);

  // One pass of the main loop: the message pump, this frame's scheduled
  // actions, then the game's frame operations. The first frame is the
  // game's own first RunFrame (the starting level built and started, no
  // update); every later frame is one update with dt = 1/60.
  void Frame();
  void Frames(int count);
  // Runs frames until the game has updated once.
  void FirstUpdate();
  // Runs action just before frame number frame (1 is the first frame).
  void At(int frame, std::function<void()> action);
  int FrameNumber() const { return frame_; }

  // Engine key codes, pressed or released at the platform layer.
  void Press(int engineKey);
  void Release(int engineKey);
  // The pointer in the game's client area, y counted up from the bottom.
  void PointerAt(int x, int yFromBottom);

  const std::string& Folder() const { return folder_; }
  std::string ReadFile(const char* name) const;

  InputTest::FakeInputSource input;

private:
  void SetRasterizing(bool on);

  std::string folder_;
  std::string previousFolder_;
  Core::SmartPtr<Brenlow::MyGame> game_;
  std::multimap<int, std::function<void()>> actions_;
  int frame_ = 0;
};

// For a test about the window itself (full screen, the display): while it
// lives, games make their own window and GL context as the program does,
// instead of taking the one the process hands from game to game.
class OwnWindow {
public:
  OwnWindow();
  ~OwnWindow();
  OwnWindow(const OwnWindow&) = delete;
  OwnWindow& operator=(const OwnWindow&) = delete;

private:
  bool sharing_ = false;
};

// For a test about fullscreen itself: while it lives, the games' display
// is taken for one whose window manager carries fullscreen out, which the
// tests' Xvfb (no manager) does not; the switch is asked of SDL as the
// program does, and SDL's answer is what the game then reports. Make it
// after an OwnWindow and before the game.
class FullscreenDesktop {
public:
  FullscreenDesktop();
  ~FullscreenDesktop();
  FullscreenDesktop(const FullscreenDesktop&) = delete;
  FullscreenDesktop& operator=(const FullscreenDesktop&) = delete;

private:
  class Backend;
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<Renderer::AdapterHandle> adapter_;
};

// A driver whose game starts on stage levelIndex with saves of its own
// (MakeGameWithSavesAt): built on the first frame and updated on the next
// two, as two frames after a switch to it.
std::unique_ptr<GameDriver> DriverOnStage(std::uint32_t levelIndex);

}  // namespace GameTest
