#pragma once
// The objects a network game replicates, as one machine keeps them: the base
// objects every machine registers under the same names (a client builds its
// replicas as clones of them) and the objects kept under a network identity,
// with the level replicas are filed into. The network object sends and reads
// the messages about them; this keeps what those messages change.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Halvex {

class GameObject;
class Level;

class HvxReplication {
public:
  // A client keeps at most this many replicas: a server that announces more
  // is broken or lying, and memory stays bounded either way.
  static constexpr std::size_t kMaxObjects = 65536;

  HvxReplication();
  ~HvxReplication();
  HvxReplication(const HvxReplication&) = delete;
  HvxReplication& operator=(const HvxReplication&) = delete;

  // ---- Base objects: a name is taken once, an object under one name only.
  bool AddBase(Core::SmartPtr<GameObject> object, const Core::String& baseName);
  void ClearBases();
  GameObject* FindBase(const Core::String& baseName) const;
  std::size_t GetBaseCount() const { return bases_.size(); }

  // ---- Kept objects
  bool IsKept(const GameObject* object) const;
  // False for an object kept already.
  bool Keep(Core::SmartPtr<GameObject> object);
  // Kept without the check (tests enter objects as a message finds them).
  void KeepUnchecked(GameObject* object);
  bool Forget(const GameObject* object);
  void ForgetAll();
  // The kept object of that identity that is not destroyed, or null.
  GameObject* Find(std::uint32_t owner, std::uint32_t objectNumber) const;
  // Forgets kept objects that a level switch or a removal has ended.
  void Prune();
  std::size_t GetCount() const { return objects_.size(); }
  GameObject* Get(std::size_t index) const { return index < objects_.size() ? objects_[index].Get() : nullptr; }
  const std::vector<Core::SmartPtr<GameObject>>& Objects() const { return objects_; }

  // ---- The level replicas go into: the one set for tests, else the game's.
  Level* CurrentLevel() const;
  void SetLevelForTesting(Level* level);

private:
  std::vector<Core::SmartPtr<GameObject>> objects_;
  std::vector<Core::SmartPtr<GameObject>> bases_;
  Core::SmartPtr<Level> testLevel_;
};

}  // namespace Halvex
