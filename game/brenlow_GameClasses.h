#pragma once
// The game's classes as the program knows them: the registrations of every
// class the class registry makes by name (the saved-game reader does), and
// the sprite makers the stage builders pick by class name. Asking for the
// registrations is what keeps every class, with its registration, in the
// program. The classes themselves are listed in brenlow_ClassList.h.

#include <array>
#include <string_view>

#include "core/Core_Object.h"
#include "game/brenlow_ClassList.h"
#include "game/brenlow_GameSprite.h"

namespace Brenlow {

namespace Internal {
#define BRENLOW_COUNT_CLASS(Class) +1
inline constexpr std::size_t kListedClassCount = 0 BRENLOW_ALL_CLASSES(BRENLOW_COUNT_CLASS);
#undef BRENLOW_COUNT_CLASS
}  // namespace Internal

inline constexpr std::size_t kGameClassCount = Internal::kListedClassCount;

const std::array<const Core::ClassRegistration*, kGameClassCount>& GetGameClassRegistrations();

// A new sprite of the named sprite class of the list; a plain Halvex::Sprite
// for any other name.
Halvex::Sprite* MakeSprite(std::string_view className, const AnimationList& animations);

}  // namespace Brenlow
