/*
 * Bounds what a peer can make this machine hold or relay: groups by count, relayed bytes by a
 * refilling allowance per sender. It also removes a leaving player's traces from the group list.
 */
#include "halvex/net/Internal_NetLimits.h"

#include <algorithm>

#include "halvex/net/Halvex_HvxNet.h"

namespace Halvex::Internal {

bool MayAddPeerGroup(const std::vector<Core::SmartPtr<HvxGroup>>& groups, const HvxPlayer* owner,
                     std::uint32_t groupId) {
  if (groups.size() >= kMaxGroupsPerSession) return false;
  std::size_t owned = 0;
  for (const auto& group : groups) {
    if (group->GetOwner() != owner) continue;
    // Ids clash only within one owner; two players may each have a group 5.
    if (group->GetID() == groupId) return false;  // that group exists already
    ++owned;
  }
  return owned < kMaxGroupsPerPlayer;
}

std::size_t ForgetLeavingPlayer(std::vector<Core::SmartPtr<HvxGroup>>& groups, HvxPlayer* player) {
  if (!player) return 0;
  const std::size_t before = groups.size();
  groups.erase(std::remove_if(groups.begin(), groups.end(),
                              [player](const Core::SmartPtr<HvxGroup>& group) { return group->GetOwner() == player; }),
               groups.end());
  const std::uint32_t id = player->GetID();
  // Groups of other owners survive and merely lose the member; the result counts dropped groups
  // only.
  for (const auto& group : groups) group->RemovePlayer(id);
  return before - groups.size();
}

bool RelayShares::Take(std::uint32_t sender, std::uint64_t bytes, double nowSeconds) {
  auto [entry, added] = buckets_.try_emplace(sender);
  Bucket& bucket = entry->second;
  // Starts a new sender's clock now, so no time before its first message earns a refill.
  if (added) bucket.at = nowSeconds;
  // A clock that stands still or steps back refills nothing.
  if (nowSeconds > bucket.at) {
    bucket.bytes = std::min(kBurstBytes, bucket.bytes + (nowSeconds - bucket.at) * kBytesPerSecond);
    bucket.at = nowSeconds;
  }
  const double wanted = static_cast<double>(bytes);
  // A refusal takes nothing: with 100 bytes left, 150 is dropped, yet a following 80 passes and
  // leaves 20.
  if (wanted > bucket.bytes) {
    ++dropped_;
    return false;
  }
  bucket.bytes -= wanted;
  return true;
}

}  // namespace Halvex::Internal
