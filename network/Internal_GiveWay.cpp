#include "network/Internal_GiveWay.h"

#include <algorithm>

namespace Network {

SocketRecord* ChooseGivingWay(std::vector<UnkeptConnection>& unkept, std::uint32_t newcomerHost) {
  if (unkept.empty()) return nullptr;
  // In the order accepted, the first one past the deadline is the one that
  // waited longest of those past it.
  for (const UnkeptConnection& connection : unkept)
    if (connection.overdue) return connection.record;
  // The newest half is young: those accepted before it are settled. The
  // list comes in the order accepted, so its order numbers are its indexes.
  const std::size_t settled = unkept.size() - unkept.size() / 2;
  // Grouped by address, each group in the order accepted. A sort in place
  // allocates nothing, and the list is at most the session's cap long.
  std::sort(unkept.begin(), unkept.end(), [](const UnkeptConnection& a, const UnkeptConnection& b) {
    return a.host != b.host ? a.host < b.host : a.order < b.order;
  });
  const UnkeptConnection* chosen = nullptr;
  std::size_t chosenCount = 0;
  for (std::size_t first = 0; first < unkept.size();) {
    std::size_t end = first + 1;
    while (end < unkept.size() && unkept[end].host == unkept[first].host) ++end;
    // An address counts all it holds, its young ones too; one whose
    // connections are all young has none that may go.
    const std::size_t count = end - first + (unkept[first].host == newcomerHost ? 1 : 0);
    const bool hasSettled = unkept[first].order < settled;
    if (hasSettled &&
        (!chosen || count > chosenCount || (count == chosenCount && unkept[first].order < chosen->order))) {
      chosen = &unkept[first];
      chosenCount = count;
    }
    first = end;
  }
  // The oldest connection is settled, so some address always has one.
  return chosen->record;
}

}  // namespace Network
