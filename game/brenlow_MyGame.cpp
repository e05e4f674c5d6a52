#include "game/brenlow_MyGame.h"

#include "game/brenlow_FindObject.h"
#include "game/brenlow_GameClasses.h"
#include "game/brenlow_LevelFactory.h"
#include "game/brenlow_Options.h"
#include "game/brenlow_Stages.h"
#include "input/Input_KeyCodes.h"
#include "halvex/Halvex_Sound.h"
#include "physics2d/Physics2D_PhysicsEngine.h"

namespace Brenlow {

namespace {

// Engine key codes of the keys the game answers every frame.
constexpr int kKeyF11 = Input::EngineKey::Function(11);
constexpr int kKeyF12 = Input::EngineKey::Function(12);
constexpr int kKeyPadPlus = Input::EngineKey::kAdd;
constexpr int kKeyPadMinus = Input::EngineKey::kSubtract;
constexpr int kKeyPadStar = Input::EngineKey::kMultiply;

// The physics step of a frame is min(dt, this); a paused stage holds its
// bodies still with a step too small to move them.
constexpr float kMaximumStep = 0.02f;
constexpr float kPausedStep = 1e-12f;

// The music of the menu and the stages, silenced while the sound is off.
constexpr const char* kMusicNames[] = {"levelbgm", "bossbgm", "menubgm"};
constexpr float kMusicVolume = 0.2f;

// Every game class registered before main runs, whatever the program uses.
[[maybe_unused]] const auto& registrations = GetGameClassRegistrations();

}  // namespace

Engine::ApplicationSettings GameSettings() {
  Engine::ApplicationSettings settings;
  settings.width = 1024;
  settings.height = 768;
  settings.refreshRate = 85;
  settings.multisampleCount = 0;
  settings.fullscreen = 0;
  settings.verticalSync = 1;
  return settings;
}

MyGame::MyGame(MyLevelFactory* factory, const Engine::ApplicationSettings& settings,
               std::uint32_t startingLevelIndex)
    : Halvex::Game(factory, settings, startingLevelIndex) {
  SetDesiredFrameRate(60.0);
  LockFrameRate(true);
  SetMasterVolume(1.0f);
  Physics2D::PhysicsEngine::SetScale(15.0f);
  GetPhysicsEngine()->SetAccuracy(150);
  SetTitle("brenlow");
  SetIcon(GetDirectory() + "\\Resources\\GameIcon\\GameIcon.ico");
}

const char* MyGame::OptionsPath() { return kOptionsFileName; }

void MyGame::OnGameStart() {
  const Options defaults;
  gameMode = defaults.gameMode;
  mouseCycle = defaults.mouseCycle;
  paused = 0;
  soundOff = defaults.soundOff;
  SetMasterVolume(defaults.volume);
  const OptionsRead read = ReadOptions(OptionsPath());
  if (!read.opened) {
    // The first start (no file yet) comes up fullscreen.
    ToggleFullScreen(true);
    return;
  }
  // Each value counts as soon as its line is read: a file that stops early
  // keeps the defaults for the rest and leaves the window as it is.
  const Options& o = read.options;
  if (read.valuesRead >= 1) gameMode = o.gameMode;
  if (read.valuesRead >= 2) mouseCycle = o.mouseCycle;
  if (read.valuesRead >= 3) soundOff = o.soundOff;
  if (read.valuesRead >= 4) SetMasterVolume(o.volume);
  if (read.valuesRead >= 5) ToggleFullScreen(o.fullscreen);
}

bool MyGame::SaveOptions() {
  Options options;
  options.gameMode = gameMode;
  options.mouseCycle = mouseCycle;
  options.soundOff = soundOff;
  options.volume = GetMasterVolume();
  options.fullscreen = IsFullScreen();
  return WriteOptions(OptionsPath(), options);
}

void MyGame::ChangeVolume(double by) {
  SetMasterVolume(static_cast<float>(static_cast<double>(GetMasterVolume()) + by));
}

void MyGame::PreUpdate(float dt) {
  (void)dt;
  Input::Keyboard* keyboard = GetKeyboard();
  // Both keys in one frame still switch once.
  if (keyboard->IsTriggered(kKeyF12) || keyboard->IsTriggered(kKeyF11)) AutoToggleFullScreen();
  Physics2D::PhysicsEngine::SetMaximumSimulationStep(paused ? kPausedStep : kMaximumStep);
  if (keyboard->IsTriggered(kKeyPadPlus)) {
    ChangeVolume(1.5);
    soundOff = 0;
  }
  if (keyboard->IsTriggered(kKeyPadMinus)) {
    ChangeVolume(-1.5);
    soundOff = 0;
  }
  if (keyboard->IsPressed(kKeyPadPlus)) ChangeVolume(0.1);
  if (keyboard->IsPressed(kKeyPadMinus)) ChangeVolume(-0.1);
  // A logical toggle, so a stray value from elsewhere still turns off.
  if (keyboard->IsTriggered(kKeyPadStar)) soundOff = soundOff ? 0 : 1;
  for (const char* name : kMusicNames) {
    if (Halvex::Sound* music = FindObject<Halvex::Sound>(name)) music->SetVolume(soundOff ? 0.0f : kMusicVolume);
  }
}

bool MyGame::FilterCollision(Halvex::GameObject* a, Halvex::GameObject* b, float* restitution, float* friction) {
  const CollisionFilterFunction rule = GetStageCollisionRule(static_cast<int>(GetCurrentLevelIndex()));
  return rule ? rule(a, b, restitution, friction) : true;
}

MyGame* GetMyGame() { return dynamic_cast<MyGame*>(Halvex::Game::GetInstance()); }

Core::SmartPtr<MyGame> MakeApplication() {
  Core::SmartPtr<MyLevelFactory> factory = new (__FILE__, __LINE__) MyLevelFactory();
  Core::SmartPtr<MyGame> game = new (__FILE__, __LINE__) MyGame(factory.Get(), GameSettings(), kStartingLevel);
  return game;
}

}  // namespace Brenlow
