#pragma once
// The game's own fields that a saved game keeps: the game holds them in
// this one struct, and the saved-game writer and reader take them as they
// are.

#include <cstdint>

namespace Halvex {

struct GameFields {
  // The last frame's duration in milliseconds: the step the next frame takes.
  double frameTime = 0.0;
  std::uint32_t resolutionWidth = 0;
  std::uint32_t resolutionHeight = 0;
  std::uint32_t currentLevelIndex = 0;
  std::uint32_t startingLevelIndex = 0;
  std::uint32_t pendingLevelIndex = 0;
  std::uint8_t levelSwitchPending = 0;
  std::uint8_t recording = 0;
};

}  // namespace Halvex
