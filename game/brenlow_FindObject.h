#pragma once
// How the game's classes find each other: by name, in the current level.

#include "core/Core_String.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"

namespace Brenlow {

// The first object of that name that is a T: layers in index order, and in
// each the objects of the name in the order they were added (so the
// content's own object comes before its clones). Null without a level.
template <typename T>
T* FindObject(const Core::String& name) {
  Halvex::Game* game = Halvex::Game::GetInstance();
  Halvex::Level* level = game ? game->GetCurrentLevel() : nullptr;
  if (!level) return nullptr;
  for (std::uint32_t i = 0; i < level->GetLayersCount(); ++i) {
    Halvex::Layer* layer = level->GetLayer(i);
    if (!layer) continue;
    T* found = nullptr;
    layer->FindGameObjectByName(name, [&found](Halvex::GameObject* object) {
      found = dynamic_cast<T*>(object);
      return found != nullptr;
    });
    if (found) return found;
  }
  return nullptr;
}

}  // namespace Brenlow
