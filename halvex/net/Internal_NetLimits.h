#pragma once
// What one peer of a network game may make the host keep: names of a
// bounded length, a bounded number of groups, and nothing that outlives the
// player who made it.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Halvex {
class HvxGroup;
class HvxPlayer;
}  // namespace Halvex

namespace Halvex::Internal {

// The longest player, group or session name taken from a peer, in bytes.
inline constexpr std::size_t kMaxNetNameBytes = 256;
// Groups one client may hold on the host, and all clients together.
inline constexpr std::size_t kMaxGroupsPerPlayer = 256;
inline constexpr std::size_t kMaxGroupsPerSession = 4096;

// The most players a session can hold: one for each connection its host
// accepts at once (the session's default cap) and the host itself. A client
// keeps no more than that of what its host announces.
inline constexpr std::size_t kMaxSessionPlayers = 256 + 1;

// When every slot of the host is taken, a connection that has not joined
// gives its slot to a newcomer; one that has stayed this long without
// joining goes first, whatever it sends meanwhile. A client asks to join as
// soon as it connects and gives up on its own long before this.
inline constexpr std::uint32_t kJoinDeadlineMs = 10000;

inline bool IsAcceptableNetName(const Core::String& name) { return name.size() <= kMaxNetNameBytes; }

// Whether a peer's new group may be kept: within the session's and the
// owner's counts, and no group of the owner's has the id already.
bool MayAddPeerGroup(const std::vector<Core::SmartPtr<HvxGroup>>& groups, const HvxPlayer* owner,
                     std::uint32_t groupId);

// A player who leaves takes the groups they own with them and leaves every
// other group. Answers how many groups went.
std::size_t ForgetLeavingPlayer(std::vector<Core::SmartPtr<HvxGroup>>& groups, HvxPlayer* player);

// The host's relaying shared out between senders: each sender draws the
// bytes it makes the host send (a message's size times its recipients) from
// a bucket of its own that refills at a steady rate. A sender past its share
// has its messages dropped and counted, so one that floods cannot fill the
// other players' connections with its traffic and hold up theirs.
class RelayShares {
public:
  static constexpr double kBytesPerSecond = 1024.0 * 1024.0;
  static constexpr double kBurstBytes = 2.0 * 1024.0 * 1024.0;

  // True when the sender's share covers these bytes (which are then taken).
  bool Take(std::uint32_t sender, std::uint64_t bytes, double nowSeconds);
  void Forget(std::uint32_t sender) { buckets_.erase(sender); }
  void Clear() { buckets_.clear(); }
  std::uint64_t GetDropped() const { return dropped_; }

private:
  struct Bucket {
    double bytes = kBurstBytes;
    double at = 0.0;
  };
  std::unordered_map<std::uint32_t, Bucket> buckets_;
  std::uint64_t dropped_ = 0;
};

}  // namespace Halvex::Internal
