#include "halvex/net/Halvex_HvxGroup.h"

#include <algorithm>

#include "halvex/net/Internal_HvxNetShared.h"

namespace Halvex {

namespace Wire = Internal;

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

}  // namespace Halvex
