#include "tests/game/GameDriverSupport.h"

#include <GL/gl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Core_Time.h"
#include "halvex/Halvex_GameObject.h"
#include "input/Input_KeyCodes.h"
#include "pal/PAL_Display.h"
#include "pal/PAL_Window.h"
#include "tests/common/DisplaySupport.h"
#include "tests/common/StartupHookSupport.h"

namespace GameTest {

namespace {

double fakeNow = 0.0;
double FakeClock() { return fakeNow; }

#ifndef GL_RASTERIZER_DISCARD
#define GL_RASTERIZER_DISCARD 0x8C89
#endif

// Each game's window would connect to the display, load the GL driver and
// probe its extensions anew (about a third of a short game test's time under
// the sanitizers); kept from the first game to the process's end, they serve
// every game after it. Held to the end as the sanitizer runs' preloaded
// driver is: nothing of it is unloaded before the leak check. The window
// and its GL context are handed from game to game as well (making them was
// about half of what is left of a game's start): a game takes the last
// one's window placed and sized as a new one, and its renderer puts the
// context back to a fresh one's state. HALVEX_TEST_VIDEO_PER_GAME=1 gives
// each game its own video, window and context again, to tell a fault of
// the sharing from one of the game.
void KeepVideoForProcess() {
  static PAL::VideoKeeper* const keeper = [] {
    if (!HalvexTest::WindowsShared()) return static_cast<PAL::VideoKeeper*>(nullptr);
    auto* kept = new PAL::VideoKeeper();
    PAL::SetWindowSharing(kept->IsValid());
    return kept;
  }();
  (void)keeper;
}

// Every test of a process that keeps video starts on an empty event queue,
// also one whose game is made without a driver.
class DiscardMessagesAtTestStart : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { PAL::DiscardPendingMessages(); }
};

HalvexTest::StartupHook discardMessagesAtTestStart(
    [] { ::testing::UnitTest::GetInstance()->listeners().Append(new DiscardMessagesAtTestStart()); });

}  // namespace

std::uint32_t DrawInterval() {
  static const std::uint32_t interval = [] {
    const char* chosen = std::getenv("HALVEX_TEST_DRAW_INTERVAL");
    if (!chosen || !*chosen) return kDrawInterval;
    char* end = nullptr;
    const unsigned long value = std::strtoul(chosen, &end, 10);
    return *end == '\0' && value >= 1 && value <= 1000 ? static_cast<std::uint32_t>(value) : kDrawInterval;
  }();
  return interval;
}

void EmptyStagesFactory::FillLayer(std::uint32_t index, std::uint32_t layer) {
  if (Brenlow::GetLayerCount(Brenlow::GetLevelTable()[index].layerSet) == 4) return;
  MyLevelFactory::FillLayer(index, layer);
}

Core::SmartPtr<Brenlow::MyGame> MakeGameWithEmptyStages() {
  Core::SmartPtr<Brenlow::MyLevelFactory> factory = new (__FILE__, __LINE__) EmptyStagesFactory();
  return new (__FILE__, __LINE__) Brenlow::MyGame(factory.Get(), Brenlow::GameSettings(), Brenlow::kStartingLevel);
}

Core::SmartPtr<Brenlow::MyGame> MakeGameAt(std::uint32_t levelIndex) {
  // A switch numbers the new level's objects from the start; so does a game
  // made after another one in the same process.
  Halvex::GameObject::ResetIDCounter();
  Core::SmartPtr<Brenlow::MyLevelFactory> factory = new (__FILE__, __LINE__) Brenlow::MyLevelFactory();
  return new (__FILE__, __LINE__) Brenlow::MyGame(factory.Get(), Brenlow::GameSettings(), levelIndex);
}

Core::SmartPtr<Brenlow::MyGame> MakeGameWithSavesAt(std::uint32_t levelIndex) {
  const std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::create_directories(here / "Saves");
  // The real folder, not the one an earlier game of this process was given.
  Halvex::Game::SetDirectoryForTesting(Core::String());
  const std::filesystem::path real = Core::ToStdString(Halvex::Game::GetDirectory());
  std::filesystem::create_directory_symlink(real / "Resources", here / "Resources");
  Halvex::Game::SetDirectoryForTesting(Core::ToCoreString(here.string()));
  return MakeGameAt(levelIndex);
}

Core::SmartPtr<Brenlow::MyGame> MakeGameWithEmptyLevels() {
  Core::SmartPtr<Brenlow::MyLevelFactory> factory = new (__FILE__, __LINE__) EmptyLevelsFactory();
  return new (__FILE__, __LINE__) Brenlow::MyGame(factory.Get(), Brenlow::GameSettings(), Brenlow::kStartingLevel);
}

OwnWindow::OwnWindow() {
  KeepVideoForProcess();  // sharing is turned on once, never after this
  sharing_ = PAL::IsWindowSharing();
  // What is parked stays so, for the games after this test's.
  PAL::SetWindowSharing(false);
}

OwnWindow::~OwnWindow() { PAL::SetWindowSharing(sharing_); }

// SDL's own display, but its mode test leaves out whether the window
// system carries fullscreen out.
class FullscreenDesktop::Backend final : public Renderer::DisplayBackend {
public:
  std::vector<Renderer::DisplayMode> EnumerateModes() override { return sdl_.EnumerateModes(); }
  bool GetDesktopMode(Renderer::DisplayMode& mode) override { return sdl_.GetDesktopMode(mode); }
  bool TestMode(const Renderer::DisplayMode& mode) override {
    PAL::DisplayModeInfo info;
    info.width = mode.width;
    info.height = mode.height;
    info.colorBits = mode.colorBits;
    info.refreshRate = mode.refreshRate;
    return PAL::TestDisplayMode(info);
  }
  bool EnterFullScreen(PAL::Window* window, const Renderer::DisplayMode& mode) override {
    return sdl_.EnterFullScreen(window, mode);
  }
  bool LeaveFullScreen(PAL::Window* window) override { return sdl_.LeaveFullScreen(window); }

private:
  Renderer::DisplayBackend& sdl_ = Renderer::GetSdlDisplayBackend();
};

FullscreenDesktop::FullscreenDesktop()
    : backend_(std::make_unique<Backend>()), adapter_(std::make_unique<Renderer::AdapterHandle>(backend_.get())) {}

FullscreenDesktop::~FullscreenDesktop() { adapter_.reset(); }

std::unique_ptr<GameDriver> DriverOnStage(std::uint32_t levelIndex) {
  auto driver = std::make_unique<GameDriver>(std::string(kWindowedOptions),
                                             [levelIndex] { return MakeGameWithSavesAt(levelIndex); });
  driver->FirstUpdate();
  driver->Frame();
  return driver;
}

GameDriver::GameDriver(std::optional<std::string> options) : GameDriver(std::move(options), &Brenlow::MakeApplication) {}

GameDriver::GameDriver(std::optional<std::string> options,
                       const std::function<Core::SmartPtr<Brenlow::MyGame>()>& make) {
  char pattern[] = "/tmp/brenlow_game_XXXXXX";
  const char* made = ::mkdtemp(pattern);
  folder_ = made ? made : "";
  char cwd[4096];
  if (::getcwd(cwd, sizeof(cwd))) previousFolder_ = cwd;
  if (!folder_.empty() && ::chdir(folder_.c_str()) != 0) folder_.clear();
  if (options) std::ofstream(folder_ + "/options.txt", std::ios::binary) << *options;
  fakeNow = 1000.0;
  Core::SetClock(&FakeClock);
  input.clientX = 0;
  input.clientY = 0;
  input.clientWidth = 1024;
  input.clientHeight = 768;
  KeepVideoForProcess();
  // Whatever the last game's window left queued (a quit, a close, a wheel
  // turn) is not this game's: a process that tears video down between
  // games never passed it on.
  PAL::DiscardPendingMessages();
  game_ = make();
  game_->LockFrameRate(false);
  SetRasterizing(false);
  game_->SetDrawInterval(DrawInterval());
}

void GameDriver::Rasterize(bool on) {
  game_->SetDrawInterval(1);
  SetRasterizing(on);
}

void GameDriver::SetRasterizing(bool on) {
  if (on) {
    glDisable(GL_RASTERIZER_DISCARD);
  } else {
    glEnable(GL_RASTERIZER_DISCARD);
  }
  // A context older than 3.0 knows no such switch: it keeps drawing.
  while (glGetError() != GL_NO_ERROR) {
  }
}

GameDriver::~GameDriver() {
  if (game_) game_->Shutdown();
  game_.Reset();
  Core::SetClock(nullptr);
  if (!previousFolder_.empty() && ::chdir(previousFolder_.c_str()) != 0) {
  }
  // Removed in-process: a shell would fork this whole (large) process.
  std::error_code ignored;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

void GameDriver::Frame() {
  ++frame_;
  PAL::ProcessMessages();
  const auto [first, last] = actions_.equal_range(frame_);
  for (auto it = first; it != last; ++it) it->second();
  fakeNow += 1000.0 / 60.0;
  game_->BeginFrame();
  // The first frame builds the starting level exactly as the main loop's
  // does. Later frames update with the fixed dt: the game's own measure
  // would give 0 after a level switch under a clock that stands still
  // within a frame, and skip that frame's update.
  if (frame_ == 1) {
    game_->RunFrame();
  } else {
    game_->Update(kFrameTime);
  }
  game_->EndFrame();
}

void GameDriver::Frames(int count) {
  for (int i = 0; i < count; ++i) Frame();
}

void GameDriver::FirstUpdate() {
  while (frame_ < 2) Frame();
}

void GameDriver::At(int frame, std::function<void()> action) { actions_.emplace(frame, std::move(action)); }

void GameDriver::Press(int engineKey) {
  std::uint8_t vk = 0;
  if (Input::VirtualKeyOfEngineCode(engineKey, vk)) input.down[vk] = 0x80;
}

void GameDriver::Release(int engineKey) {
  std::uint8_t vk = 0;
  if (Input::VirtualKeyOfEngineCode(engineKey, vk)) input.down[vk] = 0;
}

void GameDriver::PointerAt(int x, int yFromBottom) {
  input.cursorX = input.clientX + x;
  input.cursorY = input.clientY + (input.clientHeight - 1 - yFromBottom);
}

std::string GameDriver::ReadFile(const char* name) const {
  std::ifstream in(folder_ + "/" + name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace GameTest
