#pragma once
// The 43 classes of the game that the class registry can make by name (the
// saved-game reader does). Asking for the list is what keeps every one of
// them, with its registration, in the program.

#include <array>

#include "core/Core_Object.h"

namespace Brenlow {

inline constexpr std::size_t kGameClassCount = 43;

const std::array<const Core::ClassRegistration*, kGameClassCount>& GetGameClassRegistrations();

}  // namespace Brenlow
