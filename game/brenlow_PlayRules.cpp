/*
 * Answers the play classes' questions by asking the running game afresh on every call, so nothing
 * is cached here. Each helper checks for a missing game or device first and falls back to false, 0
 * or null, which lets callers skip that test. FollowPause and Age keep their memory in variables
 * the caller owns.
 */
#include "game/brenlow_PlayRules.h"

#include "game/brenlow_FindObject.h"
#include "game/brenlow_MyGame.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

namespace Brenlow {

std::int32_t BallColorOfName(const Core::String& name) {
  if (name == "REDBALL") return kRed;
  if (name == "BLUEBALL") return kBlue;
  if (name == "GREENBALL") return kGreen;
  if (name == "YELLOWBALL") return kYellow;
  return 0;
}

Core::String AnimationNameOf(const Halvex::Sprite& sprite) {
  return sprite.GetEngineSprite() ? sprite.GetCurrentAnimationName() : Core::String();
}

// The cast gives null both for a null object and for one that is not a sprite, so both end as 0.
std::int32_t BallColorOf(const Halvex::GameObject* object) {
  const auto* sprite = dynamic_cast<const Halvex::Sprite*>(object);
  return sprite && sprite->GetEngineSprite() ? BallColorOfName(sprite->GetCurrentAnimationName()) : 0;
}

bool IsGamePaused() {
  const MyGame* game = GetMyGame();
  return game && game->paused != 0;
}

bool IsSoundOff() {
  const MyGame* game = GetMyGame();
  return game && game->soundOff != 0;
}

void PlayNamedSound(const char* name) {
  if (IsSoundOff()) return;
  if (Halvex::Sound* sound = FindObject<Halvex::Sound>(name)) sound->Play(true);
}

Input::Keyboard* GameKeyboard() {
  Halvex::Game* game = Halvex::Game::GetInstance();
  return game ? game->GetKeyboard() : nullptr;
}

Input::Mouse* GameMouse() {
  Halvex::Game* game = Halvex::Game::GetInstance();
  return game ? game->GetMouse() : nullptr;
}

bool KeyHeld(int code) {
  const Input::Keyboard* keyboard = GameKeyboard();
  return keyboard && keyboard->IsPressed(code);
}

bool KeyPressed(int code) {
  const Input::Keyboard* keyboard = GameKeyboard();
  return keyboard && keyboard->IsTriggered(code);
}

bool ButtonPressed(int button) {
  const Input::Mouse* mouse = GameMouse();
  return mouse && mouse->IsTriggered(button);
}

void CursorPosition(int& x, int& y) {
  x = y = 0;
  if (const Input::Mouse* mouse = GameMouse()) mouse->GetPosition(x, y);
}

std::int32_t ScreenWidth() {
  const Halvex::Game* game = Halvex::Game::GetInstance();
  return game ? static_cast<std::int32_t>(game->GetResolutionWidth()) : 0;
}

std::int32_t ScreenHeight() {
  const Halvex::Game* game = Halvex::Game::GetInstance();
  return game ? static_cast<std::int32_t>(game->GetResolutionHeight()) : 0;
}

bool CursorLeftOfCentre() {
  int x = 0, y = 0;
  CursorPosition(x, y);
  return x < ScreenWidth() / 2;
}

bool CursorRightOfCentre() {
  int x = 0, y = 0;
  CursorPosition(x, y);
  return x > ScreenWidth() / 2;
}

// With a 1024 x 768 window, a cursor at (712, 584) and y = 10, the offsets are 712 - 512 = 200 and
// (584 - 384) - 0 = 200, so the result points up and right at 45 degrees.
Math::Vector2D AimFrom(float x, float y) {
  (void)x;  // the camera keeps the player's x on the middle column
  const std::int32_t py = static_cast<std::int32_t>(y);
  int cx = 0, cy = 0;
  CursorPosition(cx, cy);
  Math::Vector2D direction(static_cast<float>(cx - ScreenWidth() / 2),
                           static_cast<float>((cy - ScreenHeight() / 2) - (py - 10)));
  direction.Normalize();
  return direction;
}

void FollowPause(Halvex::Sprite& sprite, std::int32_t& lastPaused) {
  const std::int32_t paused = IsGamePaused() ? 1 : 0;
  if (lastPaused == paused) return;
  // lastPaused still holds the old state here: 1 means the game has just resumed, so Play gets
  // true. It must be updated after this call.
  if (sprite.GetEngineSprite()) sprite.Play(lastPaused != 0);
  lastPaused = paused;
}

void Age(Halvex::GameObject& object, std::int32_t& lifeFrames) {
  if (lifeFrames == 0) return;
  // A life must start at 2 or more to end here: 120 reaches 1, and destroys the object, on the
  // 119th call.
  --lifeFrames;
  if (lifeFrames == 1) object.Destroy();
}

}  // namespace Brenlow
