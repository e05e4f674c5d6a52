#pragma once
// Short scripted sessions for the game's tests: what a player does, as a
// list of steps at frame numbers, given as text so a test reads like the
// session it plays:
//
//   "10: down D; 40: up D; 50: mouse 900,400; click left; 60: wheel down"
//
// A step is "[frame:] action"; a step without a frame number happens on
// the frame of the step before it (frame 1 when none came before). Frames
// count from the frame the session is scheduled on: frame 1 is the next
// frame the driver runs. Actions:
//   down KEY / up KEY    a key goes down (stays down) / comes up
//   tap KEY              down on this frame, up on the next
//   mouse X,Y            the pointer moves to (X, Y) of the client area,
//                        y counted up from the bottom as the game reads it
//   hold B / release B   mouse button B (left, right, middle) goes down / up
//   click B              down on this frame, up on the next
//   wheel up|down|N      N wheel notches (up: 1, down: -1), away from the
//                        user positive, delivered as the message pump would
// KEY is a letter, a digit, Escape, Space, Enter, Tab, Ctrl, Shift, Alt,
// Left, Up, Right, Down, F1 to F12, Semicolon, NumAdd, NumSubtract or
// NumMultiply (case is ignored). Everything arrives through the platform
// layer's input source, so the game sees it as it sees a real player.

#include <string>
#include <string_view>
#include <vector>

#include "tests/game/GameDriverSupport.h"

namespace GameTest {

struct PlayStep {
  enum class Kind { kKeyDown, kKeyUp, kPointer, kButtonDown, kButtonUp, kWheel };
  int frame = 1;
  Kind kind = Kind::kKeyDown;
  // The engine key code, the button bit, the wheel delta or the pointer's x.
  int value = 0;
  int y = 0;  // the pointer's y from the bottom
  friend bool operator==(const PlayStep&, const PlayStep&) = default;
};

struct Scenario {
  std::vector<PlayStep> steps;
  // Empty when the whole text was read; else what could not be, and where.
  std::string error;
  // The frame of the last step.
  int LastFrame() const;
};

// Reads the text form above. A step that cannot be read leaves the steps
// read before it and names itself in error.
Scenario ParseScenario(std::string_view text);

// The engine key code of a key name; -1 for a name the form does not know.
int EngineKeyOfName(std::string_view name);

// Schedules every step on the driver, frame 1 being the driver's next frame.
void Schedule(GameDriver& driver, const Scenario& scenario);

// Parses and schedules; a text that cannot be read fails the test and
// schedules nothing. Returns the frame count the session spans.
int Play(GameDriver& driver, std::string_view text);

// Applies one step at once (what a scheduled step does on its frame).
void Apply(GameDriver& driver, const PlayStep& step);

}  // namespace GameTest
