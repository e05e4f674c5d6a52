#pragma once
// The one list of the game's classes, by kind. Each row is the class's C++
// name, which is also the name it is registered and written under in
// saved games and stage files. The registry's list, the object builders'
// makers, the stage reader's name checks and the stage files' README all
// come from here (the README is compared with it by a test), so a new class
// is a row here, its files, and its header in brenlow_GameClasses.cpp.
//
// Each macro calls X(Class) once a class, in name order.

// Sprites a stage row may name (besides the engine's own Halvex::Sprite).
#define BRENLOW_SPRITE_CLASSES(X) \
  X(BallClass)                    \
  X(BallClass2)                   \
  X(BossClass)                    \
  X(BoxClass)                     \
  X(CursorClass)                  \
  X(DesClass)                     \
  X(DoorClass)                    \
  X(EraseClass)                   \
  X(ExplosionClass)               \
  X(FallClass)                    \
  X(FireClass)                    \
  X(GcolorClass)                  \
  X(GunClass)                     \
  X(IceClass)                     \
  X(LightningClass)               \
  X(MissileClass)                 \
  X(MissileExClass)               \
  X(PickClass)                    \
  X(PlayerClass)                  \
  X(RainClass)                    \
  X(SkeletonClass)                \
  X(SoundClass)                   \
  X(Sparkwire1_1Class)            \
  X(Sparkwire1_2aClass)           \
  X(Sparkwire1_2bClass)           \
  X(Sparkwire2_2Class)            \
  X(Sparkwire3_1Class)            \
  X(SpikeClass)                   \
  X(SwitchClass)                  \
  X(Switch2Class)                 \
  X(Switch3Class)                 \
  X(Switch4Class)                 \
  X(TeleportClass)                \
  X(TurretBaseClass)              \
  X(TurretTopClass)

// Texts a stage row may name (besides the engine's own Halvex::Text).
#define BRENLOW_TEXT_CLASSES(X) \
  X(Framerate)                  \
  X(HelpClass)

// Particle systems a stage row may name.
#define BRENLOW_PARTICLE_CLASSES(X) X(SmokeClass)

// The rest the registry makes by name: the camera, the menu and the screens.
#define BRENLOW_OTHER_CLASSES(X) \
  X(CameraClass)                 \
  X(CreditsClass)                \
  X(IntroClass)                  \
  X(Menu)                        \
  X(WinClass)

#define BRENLOW_ALL_CLASSES(X) \
  BRENLOW_SPRITE_CLASSES(X)    \
  BRENLOW_TEXT_CLASSES(X)      \
  BRENLOW_PARTICLE_CLASSES(X)  \
  BRENLOW_OTHER_CLASSES(X)
