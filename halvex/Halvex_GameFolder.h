#pragma once
// The folder a game's resources, scripts and saves sit under: the
// executable's, or one a test points the game at. It is kept here, below
// the game and the script glue, so that both ask it without knowing each
// other.

#include "core/Core_String.h"

namespace Halvex::GameFolder {

// The folder without a trailing separator.
Core::String Get();
// An empty folder restores the executable's.
void SetForTesting(const Core::String& folder);

}  // namespace Halvex::GameFolder
