#pragma once
// What the play classes share: the pause flag, the input of this frame, the
// game's resolution, ball colours by animation name, sounds by name and the
// aim from a point to the cursor.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "input/Input_KeyCodes.h"
#include "math/Math_Vector2D.h"

namespace Halvex {
class GameObject;
class Sprite;
}  // namespace Halvex
namespace Input {
class Keyboard;
class Mouse;
}  // namespace Input

namespace Brenlow {

// The engine key codes the play classes read, by the input layer's names.
namespace Key {
namespace Engine = Input::EngineKey;
inline constexpr int kCtrl = Engine::kControl, kEscape = Engine::kEscape, kSpace = Engine::kSpace,
                     kReturn = Engine::kReturn, kUp = Engine::kUp, kDown = Engine::kDown, kF1 = Engine::kF1,
                     kOem1 = Engine::kOem1;
inline constexpr int kDigit1 = Engine::Digit(1), kDigit2 = Engine::Digit(2), kDigit3 = Engine::Digit(3);
inline constexpr int kA = Engine::Letter('A'), kD = Engine::Letter('D'), kJ = Engine::Letter('J'),
                     kK = Engine::Letter('K'), kL = Engine::Letter('L'), kR = Engine::Letter('R'),
                     kS = Engine::Letter('S'), kU = Engine::Letter('U'), kW = Engine::Letter('W');
}  // namespace Key

// Ball colours; the shot and lying balls of a colour show its animation.
inline constexpr std::int32_t kRed = 1, kBlue = 2, kGreen = 3, kYellow = 4;
// 1 to 4 for "REDBALL", "BLUEBALL", "GREENBALL", "YELLOWBALL"; 0 for any other name.
std::int32_t BallColorOfName(const Core::String& animationName);
// The current animation's name; empty for a sprite without a picture (one
// made by class name).
Core::String AnimationNameOf(const Halvex::Sprite& sprite);
// The colour a sprite shows; 0 for none or no sprite.
std::int32_t BallColorOf(const Halvex::GameObject* object);

// MyGame's paused flag (false without a game).
bool IsGamePaused();
bool IsSoundOff();
// Plays the named sound with restart, unless sound is off or it is missing.
void PlayNamedSound(const char* name);

// This frame's keyboard and mouse, null without a game.
Input::Keyboard* GameKeyboard();
Input::Mouse* GameMouse();
bool KeyHeld(int code);
bool KeyPressed(int code);
bool ButtonPressed(int button);
// The cursor in client pixels, y from the bottom; (0, 0) without a mouse.
void CursorPosition(int& x, int& y);
// The game's resolution (1024 x 768 in this game).
std::int32_t ScreenWidth();
std::int32_t ScreenHeight();
// Whether the cursor is left or right of the window's middle column, where
// the player and the gun turn to face it (on the column it is neither).
bool CursorLeftOfCentre();
bool CursorRightOfCentre();

// The unit direction from the start point (x, y - 10) of an object at
// (x, y) to the cursor's point in the world: the camera keeps the player's
// x on the window's middle column and its own y at 0.
Math::Vector2D AimFrom(float x, float y);

// Starts a sprite's animation when the game resumes and stops it when it
// pauses, remembering the flag in lastPaused.
void FollowPause(Halvex::Sprite& sprite, std::int32_t& lastPaused);
// Counts a life down; the object goes when the count reaches 1. A count of
// 0 (a prototype) never ages.
void Age(Halvex::GameObject& object, std::int32_t& lifeFrames);

// A copy of a prototype through its virtual Clone (which starts the copy's
// own counters); null for no prototype or a copy of another class.
template <typename T>
Core::SmartPtr<T> CloneOf(const T* prototype) {
  if (!prototype) return {};
  Core::SmartPtr<Core::Object> made(prototype->Clone());
  return Core::SmartPtr<T>(dynamic_cast<T*>(made.Get()));
}

}  // namespace Brenlow
