/*
 * Keeps players in a vector of smart pointers ordered by id, with a separate count that must
 * change together with the vector because GetSize answers from it. Adding refuses an id that is
 * present; the public removals look the player up and pass it to ErasePlayer, which accepts null
 * as "not found". The order is settled at insertion, so a player whose id changes while listed
 * must be removed and added again.
 */
#include "halvex/net/Halvex_HvxGroup.h"

#include <algorithm>

#include "halvex/net/Internal_HvxNetShared.h"

namespace Halvex {

namespace Wire = Internal;

HvxGroup::HvxGroup(const Core::String& name, HvxPlayer* owner) : name_(name), id_(++Wire::groupCounter), owner_(owner) {}

HvxGroup::~HvxGroup() = default;

bool HvxGroup::AddPlayer(HvxPlayer* player) {
  if (!player || ContainsPlayer(player)) return false;
  // Into its place in id order (after any equal id): no sort of the whole
  // list for every player a session announces.
  const std::uint32_t id = player->GetID();
  const auto at = std::upper_bound(players_.begin(), players_.end(), id,
                                   [](std::uint32_t value, const Core::SmartPtr<HvxPlayer>& p) { return value < p->GetID(); });
  players_.emplace(at, player);
  ++count_;
  return true;
}

bool HvxGroup::ErasePlayer(const HvxPlayer* player) {
  if (!player) return false;
  const auto it = std::find_if(players_.begin(), players_.end(),
                               [player](const Core::SmartPtr<HvxPlayer>& p) { return p.Get() == player; });
  if (it == players_.end()) return false;
  players_.erase(it);  // the rest keep their order
  --count_;
  return true;
}

bool HvxGroup::RemovePlayer(const Core::String& name) { return ErasePlayer(QueryPlayer(name)); }

bool HvxGroup::RemovePlayer(std::uint32_t id) { return ErasePlayer(QueryPlayer(id)); }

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

// Membership goes by id, not by pointer: another object with the same id counts as contained.
bool HvxGroup::ContainsPlayer(const HvxPlayer* player) const { return player && QueryPlayer(player->GetID()); }

std::vector<HvxPlayer*> HvxGroup::GetPlayers() const {
  // A snapshot of raw pointers, so the group may change while a caller walks it, but it does not
  // keep the players alive.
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
