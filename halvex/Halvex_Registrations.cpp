/*
 * Gathers the class names of the engine's registered object types into one list. Each name is
 * taken from the class's own registration, so the list follows the name given there and this code
 * refers to every class it lists.
 */
#include "halvex/Halvex_Registrations.h"

#include "halvex/Halvex_Camera.h"
#include "halvex/Halvex_Circle.h"
#include "halvex/particles/Halvex_CircleEmitter.h"
#include "halvex/particles/Halvex_DiskEmitter.h"
#include "halvex/particles/Halvex_FilledRectangleEmitter.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_JukeBox.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_Line.h"
#include "halvex/particles/Halvex_LineEmitter.h"
#include "halvex/particles/Halvex_ParticleEmitter.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/particles/Halvex_ParticleSystemBase.h"
#include "halvex/particles/Halvex_PointEmitter.h"
#include "halvex/particles/Halvex_RectangleEmitter.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"
#include "halvex/Halvex_Viewport.h"

namespace Halvex {

// The list is built on the first call and shared by later ones; the language makes that first
// initialisation happen once even with several threads. A new class does not appear by itself: it
// needs its include and an entry here.
const std::vector<const char*>& RegisterClasses() {
  static const std::vector<const char*> names = {
      GameObject::GetRegistration().className,
      Sprite::GetRegistration().className,
      Level::GetRegistration().className,
      Layer::GetRegistration().className,
      Sound::GetRegistration().className,
      Camera::GetRegistration().className,
      Viewport::GetRegistration().className,
      Text::GetRegistration().className,
      ParticleEmitter::GetRegistration().className,
      PointEmitter::GetRegistration().className,
      LineEmitter::GetRegistration().className,
      CircleEmitter::GetRegistration().className,
      DiskEmitter::GetRegistration().className,
      RectangleEmitter::GetRegistration().className,
      FilledRectangleEmitter::GetRegistration().className,
      ParticleSystem::GetRegistration().className,
      ParticleSystemBase::GetRegistration().className,
      Circle::GetRegistration().className,
      Line::GetRegistration().className,
      Playlist::GetRegistration().className,
      JukeBox::GetRegistration().className,
  };
  // The caller gets a reference to the static list, not a copy, and must not free the names, which
  // are plain pointers taken from the registrations.
  return names;
}

}  // namespace Halvex
