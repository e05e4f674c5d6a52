#pragma once
// What a game supplies to build its levels: level number i is built as
// code, on request, and handed to the game.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Halvex {

class Level;

class LevelFactory : public Core::Object {
public:
  ~LevelFactory() override = default;

  // Valid indices are 0 .. count - 1.
  virtual std::uint32_t GetLevelsCount() = 0;
  // Builds the level completely; must answer a level for every valid index.
  virtual Level* CreateLevel(std::uint32_t index) = 0;
  // Run after a level is built; the game itself never calls it.
  virtual void OnLevelCreated(std::uint32_t index) { (void)index; }
  // Forgets everything kept from the previous level.
  virtual void Reset() = 0;
  virtual bool GetLevelIndex(const Core::String& name, std::uint32_t& index) = 0;
};

}  // namespace Halvex
