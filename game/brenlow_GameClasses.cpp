#include "game/brenlow_GameClasses.h"

#include "game/brenlow_BallClass.h"
#include "game/brenlow_BallClass2.h"
#include "game/brenlow_BossClass.h"
#include "game/brenlow_BoxClass.h"
#include "game/brenlow_CameraClass.h"
#include "game/brenlow_CursorClass.h"
#include "game/brenlow_DesClass.h"
#include "game/brenlow_DoorClass.h"
#include "game/brenlow_EraseClass.h"
#include "game/brenlow_ExplosionClass.h"
#include "game/brenlow_FallClass.h"
#include "game/brenlow_FireClass.h"
#include "game/brenlow_Framerate.h"
#include "game/brenlow_GcolorClass.h"
#include "game/brenlow_GunClass.h"
#include "game/brenlow_HelpClass.h"
#include "game/brenlow_IceClass.h"
#include "game/brenlow_LightningClass.h"
#include "game/brenlow_Menu.h"
#include "game/brenlow_MissileClass.h"
#include "game/brenlow_MissileExClass.h"
#include "game/brenlow_PickClass.h"
#include "game/brenlow_PlayerClass.h"
#include "game/brenlow_RainClass.h"
#include "game/brenlow_Screens.h"
#include "game/brenlow_SkeletonClass.h"
#include "game/brenlow_SmokeClass.h"
#include "game/brenlow_SoundClass.h"
#include "game/brenlow_Sparkwire1_1Class.h"
#include "game/brenlow_Sparkwire1_2aClass.h"
#include "game/brenlow_Sparkwire1_2bClass.h"
#include "game/brenlow_Sparkwire2_2Class.h"
#include "game/brenlow_Sparkwire3_1Class.h"
#include "game/brenlow_SpikeClass.h"
#include "game/brenlow_Switch2Class.h"
#include "game/brenlow_Switch3Class.h"
#include "game/brenlow_Switch4Class.h"
#include "game/brenlow_SwitchClass.h"
#include "game/brenlow_TeleportClass.h"
#include "game/brenlow_TurretBaseClass.h"
#include "game/brenlow_TurretTopClass.h"

namespace Brenlow {

const std::array<const Core::ClassRegistration*, kGameClassCount>& GetGameClassRegistrations() {
  static const std::array<const Core::ClassRegistration*, kGameClassCount> registrations = {
      &BallClass::GetRegistration(),
      &BallClass2::GetRegistration(),
      &BossClass::GetRegistration(),
      &BoxClass::GetRegistration(),
      &CameraClass::GetRegistration(),
      &CreditsClass::GetRegistration(),
      &CursorClass::GetRegistration(),
      &DesClass::GetRegistration(),
      &DoorClass::GetRegistration(),
      &EraseClass::GetRegistration(),
      &ExplosionClass::GetRegistration(),
      &FallClass::GetRegistration(),
      &FireClass::GetRegistration(),
      &Framerate::GetRegistration(),
      &GcolorClass::GetRegistration(),
      &GunClass::GetRegistration(),
      &HelpClass::GetRegistration(),
      &IceClass::GetRegistration(),
      &IntroClass::GetRegistration(),
      &LightningClass::GetRegistration(),
      &Menu::GetRegistration(),
      &MissileClass::GetRegistration(),
      &MissileExClass::GetRegistration(),
      &PickClass::GetRegistration(),
      &PlayerClass::GetRegistration(),
      &RainClass::GetRegistration(),
      &SkeletonClass::GetRegistration(),
      &SmokeClass::GetRegistration(),
      &SoundClass::GetRegistration(),
      &Sparkwire1_1Class::GetRegistration(),
      &Sparkwire1_2aClass::GetRegistration(),
      &Sparkwire1_2bClass::GetRegistration(),
      &Sparkwire2_2Class::GetRegistration(),
      &Sparkwire3_1Class::GetRegistration(),
      &SpikeClass::GetRegistration(),
      &Switch2Class::GetRegistration(),
      &Switch3Class::GetRegistration(),
      &Switch4Class::GetRegistration(),
      &SwitchClass::GetRegistration(),
      &TeleportClass::GetRegistration(),
      &TurretBaseClass::GetRegistration(),
      &TurretTopClass::GetRegistration(),
      &WinClass::GetRegistration(),
  };
  return registrations;
}

}  // namespace Brenlow
