#pragma once
// The sessions a client has heard advertised: one entry per server address,
// aged every frame and forgotten once no advertisement has renewed it for
// the time-out. Advertisements cost nothing to send, so the list is bounded
// and names longer than a peer may send are not listed.

#include <cstddef>
#include <vector>

#include "halvex/net/Halvex_HvxBroadcast.h"

namespace Halvex {

class HvxSessionList {
public:
  static constexpr std::size_t kMaxListedSessions = 256;

  // Oldest first.
  const std::vector<HvxBroadcast>& Sessions() const { return sessions_; }
  void Age(float dt);
  // Renews the entry of the record's address, or lists it as a new one.
  void Update(const HvxBroadcast& record);
  float GetTimeOut() const { return timeOut_; }

private:
  std::vector<HvxBroadcast> sessions_;
  float timeOut_ = 0.5f;
};

}  // namespace Halvex
