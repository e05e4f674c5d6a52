#pragma once
// A named set of the players of a network session: text and data go to a
// group, and a client's groups live on the server.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "halvex/net/Halvex_HvxPlayer.h"

namespace Halvex {

// A named set of players, kept in ascending id order.
class HvxGroup : public Core::Object {
public:
  HvxGroup(const Core::String& name, HvxPlayer* owner);
  ~HvxGroup() override;

  std::uint32_t GetClassSize() const override { return GetSize(); }

  bool AddPlayer(HvxPlayer* player);
  bool RemovePlayer(const Core::String& name);
  bool RemovePlayer(std::uint32_t id);
  HvxPlayer* QueryPlayer(const Core::String& name) const;
  HvxPlayer* QueryPlayer(std::uint32_t id) const;
  bool ContainsPlayer(const HvxPlayer* player) const;
  std::vector<HvxPlayer*> GetPlayers() const;
  // The list itself, for look-ups that must not copy it.
  const std::vector<Core::SmartPtr<HvxPlayer>>& Players() const { return players_; }
  void Clear();

  void SetOwner(HvxPlayer* owner) { owner_ = owner; }
  HvxPlayer* GetOwner() const { return owner_.Get(); }
  const Core::String& GetName() const { return name_; }
  std::uint32_t GetID() const { return id_; }
  void SetID(std::uint32_t id) { id_ = id; }
  std::uint32_t GetSize() const { return count_; }

private:
  // Both removals find the player first and take out that one.
  bool ErasePlayer(const HvxPlayer* player);

  Core::String name_;
  std::uint32_t id_;
  Core::SmartPtr<HvxPlayer> owner_;
  std::vector<Core::SmartPtr<HvxPlayer>> players_;
  std::uint32_t count_ = 0;
};

}  // namespace Halvex
