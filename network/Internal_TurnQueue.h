#pragma once
// The event queue of a session, shared out between the sources of its
// events. The sources are a session's sockets, and each connection accepted on a
// listening socket (told apart by its peer address: see
// NetworkEvent::ofConnection). Each source has a lane of its own, kept in
// the order its events were queued; the lanes with events take turns, one
// event each. So a source that queues much, or fast, holds up another
// source's next event by at most one of its own, instead of by everything
// it queued before it.
//
// Events put in front (a closing session's reports) go before every lane.
//
// The queue keeps count of how it shares: the most events of other sources
// that any event waited behind once it was the next of its own source (at
// most one of each other lane, however much they queued, besides any put in
// front), a figure in turns that a machine's load does not change.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include "network/Network_NetworkEvent.h"

namespace Network {

class TurnQueue {
public:
  bool Empty() const { return size_ == 0; }
  std::size_t Size() const { return size_; }
  void PushBack(const NetworkEvent& event);
  // Puts the events ahead of everything queued, in their order.
  void PushFront(const std::vector<NetworkEvent>& events);
  // The first event of the lane whose turn it is; the queue must not be
  // empty.
  NetworkEvent PopFront();
  // Events still queued that name this record name none from now on: the
  // session is about to free it.
  void ForgetRecord(const SocketRecord* record);
  // The most events taken from the queue between any event's becoming the
  // next of its source and its own turn; the most lanes that held events at
  // once.
  std::uint64_t GetMostTurnsWaited() const { return mostTurnsWaited_; }
  std::size_t GetMostLanes() const { return mostLanes_; }

private:
  struct Source {
    std::int32_t socketId;
    std::uint32_t ipv4;
    std::uint16_t port;
    bool operator==(const Source& other) const {
      return socketId == other.socketId && ipv4 == other.ipv4 && port == other.port;
    }
  };
  struct SourceHash {
    std::size_t operator()(const Source& source) const {
      std::uint64_t mixed = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(source.socketId)) << 32) ^
                            (static_cast<std::uint64_t>(source.ipv4) * 0x9E3779B97F4A7C15ull) ^ source.port;
      return static_cast<std::size_t>(mixed ^ (mixed >> 29));
    }
  };
  static Source SourceOf(const NetworkEvent& event);

  struct Lane {
    std::deque<NetworkEvent> events;
    // The count of events taken when its first event became its next.
    std::uint64_t nextSince = 0;
  };

  std::deque<NetworkEvent> front_;
  // A lane exists while it holds events; turns_ names each such lane once.
  std::unordered_map<Source, Lane, SourceHash> lanes_;
  std::deque<Source> turns_;
  std::size_t size_ = 0;
  std::uint64_t taken_ = 0;
  std::uint64_t mostTurnsWaited_ = 0;
  std::size_t mostLanes_ = 0;
};

}  // namespace Network
