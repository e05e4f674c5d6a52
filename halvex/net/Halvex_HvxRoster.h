#pragma once
// The players and groups of one network session as this machine knows them:
// every player in "All_Players" (the first group, made with the roster and
// kept for its life), the groups players made, and this machine's own
// player. A session that ends leaves the roster empty for the next.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "halvex/net/Halvex_HvxGroup.h"
#include "halvex/net/Halvex_HvxPlayer.h"
#include "network/Network_NetAddress.h"

namespace Halvex {

class HvxRoster {
public:
  HvxRoster();
  ~HvxRoster();
  HvxRoster(const HvxRoster&) = delete;
  HvxRoster& operator=(const HvxRoster&) = delete;

  // The session's parts the network object changes as messages come.
  const Core::SmartPtr<HvxGroup>& AllPlayers() const { return allPlayers_; }
  std::vector<Core::SmartPtr<HvxGroup>>& Groups() { return groups_; }
  const std::vector<Core::SmartPtr<HvxGroup>>& Groups() const { return groups_; }
  Core::SmartPtr<HvxPlayer>& Local() { return localPlayer_; }
  const Core::SmartPtr<HvxPlayer>& Local() const { return localPlayer_; }

  HvxPlayer* QueryPlayerByID(std::uint32_t playerId) const;
  HvxPlayer* QueryPlayer(const Core::String& name) const;
  HvxPlayer* QueryPlayerByAddress(const Network::NetAddress& address) const;
  // The player who joined on that connection (see HvxPlayer::GetConnection);
  // null for 0.
  HvxPlayer* QueryPlayerByConnection(std::uint64_t number) const;
  // A group of that id or name that has no owner or the given one (null:
  // this machine's player).
  HvxGroup* QueryGroup(std::uint32_t id, HvxPlayer* owner) const;
  HvxGroup* QueryGroup(const Core::String& name, HvxPlayer* owner) const;
  void ForgetGroup(const HvxGroup* group);

  // Nobody: the players of an ended session would count toward the next
  // one's maximum and receive its traffic.
  void Clear();

private:
  Core::SmartPtr<HvxGroup> allPlayers_;
  std::vector<Core::SmartPtr<HvxGroup>> groups_;
  Core::SmartPtr<HvxPlayer> localPlayer_;
};

}  // namespace Halvex
