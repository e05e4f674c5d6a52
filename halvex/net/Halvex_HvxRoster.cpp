/*
 * Looks up the players and groups of a session by linear search, players always through the one
 * group made in the constructor. That group is also the first entry of the group list, so group
 * lookups can find it, and Clear restores this arrangement for the next session.
 */
#include "halvex/net/Halvex_HvxRoster.h"

#include <algorithm>

#include "core/Core_Memory.h"

namespace Halvex {

HvxRoster::HvxRoster() {
  allPlayers_ = HVX_NEW HvxGroup("All_Players", nullptr);
  groups_.push_back(allPlayers_);
}

HvxRoster::~HvxRoster() = default;

HvxPlayer* HvxRoster::QueryPlayerByID(std::uint32_t playerId) const { return allPlayers_->QueryPlayer(playerId); }

HvxPlayer* HvxRoster::QueryPlayer(const Core::String& name) const { return allPlayers_->QueryPlayer(name); }

HvxPlayer* HvxRoster::QueryPlayerByAddress(const Network::NetAddress& address) const {
  for (const auto& player : allPlayers_->Players())
    if (player->GetAddress() == address) return player.Get();
  return nullptr;
}

HvxPlayer* HvxRoster::QueryPlayerByConnection(std::uint64_t number) const {
  // The host's own player and a client's players all carry 0, so a search for it would return an
  // unrelated player.
  if (number == 0) return nullptr;
  for (const auto& player : allPlayers_->Players())
    if (player->GetConnection() == number) return player.Get();
  return nullptr;
}

HvxGroup* HvxRoster::QueryGroup(std::uint32_t id, HvxPlayer* owner) const {
  // With no local player either, owner stays null and only groups without an owner can match.
  if (!owner) owner = localPlayer_.Get();
  for (const auto& group : groups_)
    if (group->GetID() == id && (!group->GetOwner() || group->GetOwner() == owner)) return group.Get();
  return nullptr;
}

HvxGroup* HvxRoster::QueryGroup(const Core::String& name, HvxPlayer* owner) const {
  if (!owner) owner = localPlayer_.Get();
  for (const auto& group : groups_)
    if (group->GetName() == name && (!group->GetOwner() || group->GetOwner() == owner)) return group.Get();
  return nullptr;
}

void HvxRoster::ForgetGroup(const HvxGroup* group) {
  groups_.erase(std::remove_if(groups_.begin(), groups_.end(),
                               [group](const Core::SmartPtr<HvxGroup>& entry) { return entry.Get() == group; }),
                groups_.end());
}

void HvxRoster::Clear() {
  // The group is emptied and listed again, not replaced, so pointers to it remain good across
  // sessions.
  allPlayers_->Clear();
  groups_.clear();
  groups_.push_back(allPlayers_);
  localPlayer_.Reset();
}

}  // namespace Halvex
