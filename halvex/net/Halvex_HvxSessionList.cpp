/*
 * Ages, drops and renews advertised sessions. Renewal overwrites the whole entry, age included,
 * but keeps its place in the list.
 */
#include "halvex/net/Halvex_HvxSessionList.h"

#include <algorithm>

#include "halvex/net/Internal_NetLimits.h"

namespace Halvex {

void HvxSessionList::Age(float dt) {
  for (HvxBroadcast& record : sessions_) record.age += dt;
  // With the time-out of 0.5, steps of 0.2 drop an unrenewed entry of age 0 on the third call.
  sessions_.erase(std::remove_if(sessions_.begin(), sessions_.end(),
                                 [this](const HvxBroadcast& record) { return record.age >= timeOut_; }),
                  sessions_.end());
}

void HvxSessionList::Update(const HvxBroadcast& record) {
  if (!Internal::IsAcceptableNetName(record.hostName) || !Internal::IsAcceptableNetName(record.networkID)) return;
  for (HvxBroadcast& entry : sessions_) {
    if (entry.address == record.address) {
      entry = record;
      return;
    }
  }
  // Known addresses were handled above, so a full list still renews them.
  if (sessions_.size() < kMaxListedSessions) sessions_.push_back(record);
}

}  // namespace Halvex
