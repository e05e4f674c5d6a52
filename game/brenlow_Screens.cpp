/*
 * Runs the win, credits and intro levels by polling the input in every update and asking the game
 * for another level. The win and credits levels keep no state of their own. The intro keeps a
 * frame counter that OnStart sets and Update advances, and the counter alone decides which sprite
 * fades. Sprites are looked up by name at each use, so a missing one just skips its step.
 */
#include "game/brenlow_Screens.h"

#include "engine/Engine_Application.h"
#include "game/brenlow_FindObject.h"
#include "game/brenlow_PlayRules.h"
#include "gui/Gui_HUD.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_LevelFactory.h"
#include "halvex/Halvex_Sprite.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

namespace Brenlow {

HVX_REGISTER_CLASS(WinClass, "WinClass")
HVX_REGISTER_CLASS(CreditsClass, "CreditsClass")
HVX_REGISTER_CLASS(IntroClass, "IntroClass")

namespace {

// The menu is reached by index from the credits and by name from the intro, so both constants have
// to mean the same level.
constexpr std::uint32_t kMenuIndex = 0;
constexpr const char* kMenuName = "menu";

// Button 0 is the left one; without a mouse there is no click.
bool LeftClicked() {
  const Input::Mouse* mouse = Input::Mouse::GetCurrent();
  return mouse && mouse->IsTriggered(0);
}

void ShowGuiCursor() {
  if (GUI::HUD* hud = GUI::HUD::GetInstance()) hud->ShowCursor(true);
}

// Opacity is kept as a float but stepped in double, so the steps add up the
// same way every run; it is not clamped, a full fade in and out ends a hair
// below 0.
void StepOpacity(const char* name, double by) {
  if (Halvex::Sprite* sprite = FindObject<Halvex::Sprite>(name)) {
    sprite->SetOpacity(static_cast<float>(static_cast<double>(sprite->GetOpacity()) + by));
  }
}

}  // namespace

WinClass::WinClass() = default;

void WinClass::OnStart() { ShowGuiCursor(); }

void WinClass::Update(float dt) {
  (void)dt;
  if (!LeftClicked()) return;
  Halvex::Game* game = Halvex::Game::GetInstance();
  // The last level has no next one, so a click there does nothing: with 14 levels, index 11 goes
  // on (12 < 14) but index 13 stays (14 < 14 fails).
  if (game && game->GetLevelFactory() &&
      game->GetCurrentLevelIndex() + 1 < game->GetLevelFactory()->GetLevelsCount()) {
    game->GoToNextLevel();
  }
}

CreditsClass::CreditsClass() = default;

void CreditsClass::OnStart() { ShowGuiCursor(); }

void CreditsClass::Update(float dt) {
  (void)dt;
  if (!LeftClicked()) return;
  if (Halvex::Game* game = Halvex::Game::GetInstance()) game->GoToLevel(kMenuIndex);
}

IntroClass::IntroClass() = default;

void IntroClass::OnStart() {
  const Engine::RenderingApplication* application = Engine::RenderingApplication::GetInstance();
  // Updates with the counter at 0 or below fade nothing, so the first fade step comes after 31
  // updates in a window (-30 to 0) and after 91 in fullscreen. Without an application the windowed
  // start is used.
  frameCounter_ = application && application->IsFullScreen() ? IntroSchedule::kFullscreenStart
                                                             : IntroSchedule::kWindowedStart;
  // StepOpacity adds to the present opacity, so both logos have to start at 0 for the fades to run
  // from nothing.
  if (Halvex::Sprite* maker = FindObject<Halvex::Sprite>("sprite3")) maker->SetOpacity(0.0f);
  if (Halvex::Sprite* engine = FindObject<Halvex::Sprite>("sprite1")) engine->SetOpacity(0.0f);
}

void IntroClass::Update(float dt) {
  (void)dt;
  Halvex::Game* game = Halvex::Game::GetInstance();
  if (!game) return;
  // None of these requests returns early, so the counter below still advances in this update.
  if (LeftClicked()) game->GoToLevel(Core::String(kMenuName));
  if (const Input::Keyboard* keyboard = Input::Keyboard::GetCurrent()) {
    if (keyboard->IsTriggered(Key::kEscape)) game->GoToLevel(Core::String(kMenuName));
    if (keyboard->IsTriggered(Key::kSpace)) game->GoToLevel(Core::String(kMenuName));
    if (keyboard->IsTriggered(Key::kReturn)) game->GoToLevel(Core::String(kMenuName));
  }

  using S = IntroSchedule;
  const std::int32_t c = frameCounter_;
  // The maker's logo gets 59 steps up, to about 0.985, and 60 down, to about -0.017.
  if (c >= S::kMakerIn && c < S::kMakerOut) {
    StepOpacity("sprite3", S::kStep);
  } else if (c >= S::kMakerOut && c < S::kEngineIn) {
    StepOpacity("sprite3", -S::kStep);
  } else if (c >= S::kEngineIn && c < S::kEngineOut) {
    // Repeated in each of the 60 updates of this fade, which does no harm, as hiding a hidden
    // sprite changes nothing.
    if (Halvex::Sprite* cover = FindObject<Halvex::Sprite>("sprite2")) cover->SetVisible(false);
    StepOpacity("sprite1", S::kStep);
  } else if (c >= S::kEngineOut && c < S::kDone) {
    StepOpacity("sprite1", -S::kStep);
  } else if (c >= S::kDone) {
    game->GoToLevel(Core::String(kMenuName));
  }
  // Stops at the top instead of wrapping: an intro left running for a year
  // keeps asking for the menu.
  if (frameCounter_ < S::kDone) ++frameCounter_;
}

}  // namespace Brenlow
