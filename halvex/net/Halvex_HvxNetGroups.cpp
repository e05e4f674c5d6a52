/*
 * Creates and destroys player groups, on the host directly and on a connected client by way of the
 * server. The host's handlers for these two messages end in the same two methods, so a client's
 * request takes the server branch there.
 */
#include "halvex/net/Halvex_HvxNet.h"

#include "halvex/net/Internal_HvxNetShared.h"
#include "halvex/net/Internal_NetWire.h"

namespace Halvex {

namespace Wire = Internal;

// ---- Groups ------------------------------------------------------------------------------

bool HvxNet::CreateGroup(HvxGroup* group) {
  // Held first: a new group refused here is freed, not leaked.
  Core::SmartPtr<HvxGroup> hold(group);
  if (!roster_.Local() || !group) return false;
  if (isServer_) {
    if (!isHosting_) return false;
    roster_.Groups().push_back(hold);
    return true;
  }
  if (!isConnected_) return false;
  group->SetOwner(roster_.Local().Get());
  if (group->GetSize() == 0) return false;
  packetBuffer_.clear();
  // OnCreateGroup refuses the request unless this id is the sending player's own.
  Wire::PutU32(packetBuffer_, roster_.Local()->GetID());
  Wire::PutU32(packetBuffer_, group->GetID());
  Wire::PutText(packetBuffer_, group->GetName());
  // No count precedes the member ids; two members add 8 bytes.
  for (HvxPlayer* player : group->GetPlayers()) Wire::PutU32(packetBuffer_, player->GetID());
  if (!Send(Wire::MessageCode(MessageId::CreateGroup), packetBuffer_.data(), static_cast<std::uint32_t>(packetBuffer_.size()),
            nullptr, true))
    return false;
  // Kept only after Send succeeds, so a failed request leaves the roster unchanged.
  roster_.Groups().push_back(hold);
  return true;
}

bool HvxNet::DestroyGroup(HvxGroup* group) {
  // Keeps the group alive until return, even if the roster held the last other reference.
  Core::SmartPtr<HvxGroup> hold(group);
  if (!roster_.Local() || !group || group == roster_.AllPlayers().Get()) return false;
  if (isServer_) {
    if (!isHosting_) return false;
    roster_.ForgetGroup(group);
    return true;
  }
  if (!isConnected_) return false;
  packetBuffer_.clear();
  Wire::PutU32(packetBuffer_, roster_.Local()->GetID());
  Wire::PutU32(packetBuffer_, group->GetID());
  if (!Send(Wire::MessageCode(MessageId::DestroyGroup), packetBuffer_.data(), static_cast<std::uint32_t>(packetBuffer_.size()),
            nullptr, true))
    return false;
  // Forgotten locally without waiting for the server's answer.
  roster_.ForgetGroup(group);
  return true;
}

}  // namespace Halvex
