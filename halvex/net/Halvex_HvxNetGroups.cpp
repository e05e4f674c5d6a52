#include "halvex/net/Halvex_HvxNet.h"

#include <algorithm>
#include <cmath>

#include "core/Core_Memory.h"
#include "core/Core_Time.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/net/Halvex_NetworkFile.h"
#include "halvex/net/Internal_HvxNetShared.h"
#include "halvex/net/Internal_NetLimits.h"
#include "halvex/net/Internal_NetWire.h"
#include "network/Network_NetworkEvent.h"
#include "network/Network_Session.h"

namespace Halvex {

using Network::NetAddress;
using Network::NetworkEvent;
namespace Wire = Internal;

// ---- HvxGroup ----------------------------------------------------------------------------

HvxGroup::HvxGroup(const Core::String& name, HvxPlayer* owner) : name_(name), id_(++Wire::groupCounter), owner_(owner) {}

HvxGroup::~HvxGroup() = default;

void HvxGroup::Sort() {
  std::stable_sort(players_.begin(), players_.end(),
                   [](const Core::SmartPtr<HvxPlayer>& a, const Core::SmartPtr<HvxPlayer>& b) {
                     return a->GetID() < b->GetID();
                   });
}

bool HvxGroup::AddPlayer(HvxPlayer* player) {
  if (!player || ContainsPlayer(player)) return false;
  players_.emplace_back(player);
  ++count_;
  Sort();
  return true;
}

bool HvxGroup::RemovePlayer(const Core::String& name) {
  for (auto it = players_.begin(); it != players_.end(); ++it) {
    if ((*it)->GetName() != name) continue;
    players_.erase(it);
    --count_;
    Sort();
    return true;
  }
  return false;
}

bool HvxGroup::RemovePlayer(std::uint32_t id) {
  for (auto it = players_.begin(); it != players_.end(); ++it) {
    if ((*it)->GetID() != id) continue;
    players_.erase(it);
    --count_;
    Sort();
    return true;
  }
  return false;
}

HvxPlayer* HvxGroup::QueryPlayer(const Core::String& name) const {
  for (const auto& player : players_)
    if (player->GetName() == name) return player.Get();
  return nullptr;
}

HvxPlayer* HvxGroup::QueryPlayer(std::uint32_t id) const {
  for (const auto& player : players_)
    if (player->GetID() == id) return player.Get();
  return nullptr;
}

bool HvxGroup::ContainsPlayer(const HvxPlayer* player) const { return player && QueryPlayer(player->GetID()); }

std::vector<HvxPlayer*> HvxGroup::GetPlayers() const {
  std::vector<HvxPlayer*> result;
  result.reserve(players_.size());
  for (const auto& player : players_) result.push_back(player.Get());
  return result;
}

void HvxGroup::Clear() {
  players_.clear();
  count_ = 0;
}

NetObjectID::NetObjectID(std::uint32_t ownerPlayerId, std::uint32_t objectNumber)
    : ownerPlayerId_(ownerPlayerId), objectNumber_(objectNumber) {}
NetObjectID::~NetObjectID() = default;

HvxComponentManager::HvxComponentManager() = default;
HvxComponentManager::~HvxComponentManager() = default;

NetMessage::~NetMessage() = default;

// ---- Groups ------------------------------------------------------------------------------

HvxGroup* HvxNet::QueryGroup(std::uint32_t id, HvxPlayer* owner) const {
  if (!owner) owner = localPlayer_.Get();
  for (const auto& group : groups_)
    if (group->GetID() == id && (!group->GetOwner() || group->GetOwner() == owner)) return group.Get();
  return nullptr;
}

HvxGroup* HvxNet::QueryGroup(const Core::String& name, HvxPlayer* owner) const {
  if (!owner) owner = localPlayer_.Get();
  for (const auto& group : groups_)
    if (group->GetName() == name && (!group->GetOwner() || group->GetOwner() == owner)) return group.Get();
  return nullptr;
}

bool HvxNet::CreateGroup(HvxGroup* group) {
  // Held first: a new group refused here is freed, not leaked.
  Core::SmartPtr<HvxGroup> hold(group);
  if (!localPlayer_ || !group) return false;
  if (isServer_) {
    if (!isHosting_) return false;
    groups_.push_back(hold);
    return true;
  }
  if (!isConnected_) return false;
  group->SetOwner(localPlayer_.Get());
  if (group->GetSize() == 0) return false;
  packetBuffer_.clear();
  Wire::PutU32(packetBuffer_, localPlayer_->GetID());
  Wire::PutU32(packetBuffer_, group->GetID());
  Wire::PutText(packetBuffer_, group->GetName());
  for (HvxPlayer* player : group->GetPlayers()) Wire::PutU32(packetBuffer_, player->GetID());
  if (!Send(Wire::MessageCode(MessageId::CreateGroup), packetBuffer_.data(), static_cast<std::uint32_t>(packetBuffer_.size()),
            nullptr, true))
    return false;
  groups_.push_back(hold);
  return true;
}

bool HvxNet::DestroyGroup(HvxGroup* group) {
  Core::SmartPtr<HvxGroup> hold(group);
  if (!localPlayer_ || !group || group == allPlayers_.Get()) return false;
  auto forget = [this, group] {
    groups_.erase(std::remove_if(groups_.begin(), groups_.end(),
                                 [group](const Core::SmartPtr<HvxGroup>& entry) { return entry.Get() == group; }),
                  groups_.end());
  };
  if (isServer_) {
    if (!isHosting_) return false;
    forget();
    return true;
  }
  if (!isConnected_) return false;
  packetBuffer_.clear();
  Wire::PutU32(packetBuffer_, localPlayer_->GetID());
  Wire::PutU32(packetBuffer_, group->GetID());
  if (!Send(Wire::MessageCode(MessageId::DestroyGroup), packetBuffer_.data(), static_cast<std::uint32_t>(packetBuffer_.size()),
            nullptr, true))
    return false;
  forget();
  return true;
}

}  // namespace Halvex
