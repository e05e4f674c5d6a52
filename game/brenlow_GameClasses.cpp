#include "game/brenlow_GameClasses.h"

#include "game/brenlow_ClassList.h"

// Every class of the list. The tables below name them only through the
// list's macros, which the include report cannot follow: those named
// nowhere else here are marked to keep.
#include "game/brenlow_BallClass.h"
#include "game/brenlow_BallClass2.h"
#include "game/brenlow_BossClass.h"
#include "game/brenlow_BoxClass.h"
#include "game/brenlow_CameraClass.h"  // IWYU pragma: keep
#include "game/brenlow_CursorClass.h"
#include "game/brenlow_DesClass.h"
#include "game/brenlow_DoorClass.h"
#include "game/brenlow_EraseClass.h"
#include "game/brenlow_ExplosionClass.h"
#include "game/brenlow_FallClass.h"
#include "game/brenlow_FireClass.h"
#include "game/brenlow_Framerate.h"  // IWYU pragma: keep
#include "game/brenlow_GcolorClass.h"
#include "game/brenlow_GunClass.h"
#include "game/brenlow_HelpClass.h"  // IWYU pragma: keep
#include "game/brenlow_IceClass.h"
#include "game/brenlow_LightningClass.h"
#include "game/brenlow_Menu.h"  // IWYU pragma: keep
#include "game/brenlow_MissileClass.h"
#include "game/brenlow_MissileExClass.h"
#include "game/brenlow_PickClass.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_RainClass.h"
#include "game/brenlow_Screens.h"  // IWYU pragma: keep
#include "game/brenlow_SkeletonClass.h"
#include "game/brenlow_SmokeClass.h"  // IWYU pragma: keep
#include "game/brenlow_SoundClass.h"
#include "game/brenlow_WireClasses.h"
#include "game/brenlow_SpikeClass.h"
#include "game/brenlow_SwitchClasses.h"
#include "game/brenlow_TeleportClass.h"
#include "game/brenlow_TurretBaseClass.h"
#include "game/brenlow_TurretTopClass.h"

namespace Brenlow {

namespace {

#define BRENLOW_REGISTRATION(Class) &Class::GetRegistration(),
#define BRENLOW_SPRITE_MAKER(Class) {#Class, &Make<Class>},

template <typename T>
Halvex::Sprite* Make(const AnimationList& animations) {
  return new (__FILE__, __LINE__) T(animations);
}

struct SpriteMakerRow {
  std::string_view name;
  Halvex::Sprite* (*make)(const AnimationList&);
};

const SpriteMakerRow kSpriteMakers[] = {BRENLOW_SPRITE_CLASSES(BRENLOW_SPRITE_MAKER)};

}  // namespace

const std::array<const Core::ClassRegistration*, kGameClassCount>& GetGameClassRegistrations() {
  static const std::array<const Core::ClassRegistration*, kGameClassCount> registrations = {
      BRENLOW_ALL_CLASSES(BRENLOW_REGISTRATION)};
  return registrations;
}

Halvex::Sprite* MakeSprite(std::string_view className, const AnimationList& animations) {
  for (const SpriteMakerRow& row : kSpriteMakers) {
    if (row.name == className) return row.make(animations);
  }
  return Make<Halvex::Sprite>(animations);
}

#undef BRENLOW_REGISTRATION
#undef BRENLOW_SPRITE_MAKER

}  // namespace Brenlow
