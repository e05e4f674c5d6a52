/*
 * Keeps two lists of smart pointers, the named base objects and the kept objects, and searches
 * both from front to back. A base object's name and a kept object's identity are read from the
 * object itself, so changing either there changes what the lookups find. Destroyed objects stay
 * listed until Prune runs, though Find already passes over them.
 */
#include "halvex/net/Halvex_HvxReplication.h"

#include <algorithm>

#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Level.h"
#include "halvex/net/Halvex_NetObjectID.h"

namespace Halvex {

HvxReplication::HvxReplication() = default;
HvxReplication::~HvxReplication() = default;

// Refuses null, a taken name and an object already listed; a refused object keeps the name it had.
bool HvxReplication::AddBase(Core::SmartPtr<GameObject> object, const Core::String& baseName) {
  if (!object || FindBase(baseName)) return false;
  // One object under two names would answer to the last one only.
  for (const auto& base : bases_)
    if (base.Get() == object.Get()) return false;
  // FindBase compares this name, so without it the new entry could not be found under baseName.
  object->SetNetworkBaseName(baseName);
  bases_.push_back(object);
  return true;
}

void HvxReplication::ClearBases() { bases_.clear(); }

void HvxReplication::ForgetAll() { objects_.clear(); }

GameObject* HvxReplication::FindBase(const Core::String& baseName) const {
  for (const auto& object : bases_)
    if (object->GetNetworkBaseName() == baseName) return object.Get();
  return nullptr;
}

bool HvxReplication::IsKept(const GameObject* object) const {
  for (const auto& kept : objects_)
    if (kept.Get() == object) return true;
  return false;
}

bool HvxReplication::Keep(Core::SmartPtr<GameObject> object) {
  if (!object || IsKept(object.Get())) return false;
  objects_.push_back(object);
  return true;
}

void HvxReplication::KeepUnchecked(GameObject* object) {
  if (object) objects_.emplace_back(object);
}

// Ends at the first match because erase invalidates the iterator. An object entered twice through
// KeepUnchecked therefore stays kept once more.
bool HvxReplication::Forget(const GameObject* object) {
  for (auto it = objects_.begin(); it != objects_.end(); ++it) {
    if (it->Get() != object) continue;
    objects_.erase(it);
    return true;
  }
  return false;
}

// Both numbers must match: owner 2 with object 7 is not owner 3 with object 7.
GameObject* HvxReplication::Find(std::uint32_t owner, std::uint32_t objectNumber) const {
  for (const auto& object : objects_) {
    const NetObjectID* identity = object->GetNetworkID();
    // Neither Keep nor KeepUnchecked asks for an identity, so it may be null here.
    if (object->IsDestroyed() || !identity) continue;
    if (identity->GetOwnerPlayerID() == owner && identity->GetObjectNumber() == objectNumber) return object.Get();
  }
  return nullptr;
}

void HvxReplication::Prune() {
  // A level switch releases the objects of the old level without asking
  // this list; they must not be synchronised or announced any more.
  objects_.erase(std::remove_if(objects_.begin(), objects_.end(),
                                [](const Core::SmartPtr<GameObject>& object) { return object->IsDestroyed(); }),
                 objects_.end());
}

Level* HvxReplication::CurrentLevel() const {
  if (testLevel_) return testLevel_.Get();
  Game* game = Game::GetInstance();
  return game ? game->GetCurrentLevel() : nullptr;
}

// Null hands the choice back to the running game.
void HvxReplication::SetLevelForTesting(Level* level) { testLevel_ = level; }

}  // namespace Halvex
