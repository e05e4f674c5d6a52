#include "network/Internal_TurnQueue.h"

#include <algorithm>

namespace Network {

TurnQueue::Source TurnQueue::SourceOf(const NetworkEvent& event) {
  if (!event.ofConnection) return Source{event.socketId, 0, 0};
  return Source{event.socketId, event.address.GetIPv4(), event.address.GetPort()};
}

void TurnQueue::PushBack(const NetworkEvent& event) {
  const Source source = SourceOf(event);
  auto [lane, made] = lanes_.try_emplace(source);
  // A new lane waits for its first turn behind the lanes already waiting:
  // the events queued before it still go first, one per lane.
  if (made) {
    turns_.push_back(source);
    lane->second.nextSince = taken_;
    mostLanes_ = std::max(mostLanes_, lanes_.size());
  }
  lane->second.events.push_back(event);
  ++size_;
}

void TurnQueue::PushFront(const std::vector<NetworkEvent>& events) {
  front_.insert(front_.begin(), events.begin(), events.end());
  size_ += events.size();
}

void TurnQueue::ForgetRecord(const SocketRecord* record) {
  auto forget = [record](std::deque<NetworkEvent>& events) {
    for (NetworkEvent& event : events)
      if (event.record == record) event.record = nullptr;
  };
  forget(front_);
  for (auto& lane : lanes_) forget(lane.second.events);
}

NetworkEvent TurnQueue::PopFront() {
  --size_;
  if (!front_.empty()) {
    NetworkEvent event = front_.front();
    front_.pop_front();
    ++taken_;
    return event;
  }
  const Source source = turns_.front();
  turns_.pop_front();
  auto lane = lanes_.find(source);
  Lane& taken = lane->second;
  mostTurnsWaited_ = std::max(mostTurnsWaited_, taken_ - taken.nextSince);
  ++taken_;
  NetworkEvent event = taken.events.front();
  taken.events.pop_front();
  if (taken.events.empty()) {
    lanes_.erase(lane);
  } else {
    taken.nextSince = taken_;
    turns_.push_back(source);  // its next event waits for every other lane's
  }
  return event;
}

}  // namespace Network
