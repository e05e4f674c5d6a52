#pragma once
// The network API's messages as one table: for each message a side may
// receive, the least payload it can be, who may send it and on which kind of
// socket, the reader of its payload and the handler that acts on it. A
// message is looked up by the receiving side and its id; one that has no
// row, is shorter than its row allows or came from anyone else is dropped
// before its reader runs.

#include <cstdint>
#include <span>

#include "network/Network_NetAddress.h"

namespace Halvex {
class HvxNet;
class HvxPlayer;
}  // namespace Halvex

namespace Halvex::Internal {

// Who may send a message, as the receiving side tells it.
enum class NetSender : std::uint8_t {
  kNewcomer,       // to the server: anyone not yet a player (the join request)
  kPlayer,         // to the server: a joined player, named by the address it sends from
  kBeacon,         // to a client not in a session: a session's advertisement
  kJoiningServer,  // to a client: the server it is joining, answering the request
  kServer,         // to a client: the server of the session it has joined
};

// The sockets a message may arrive on.
enum class NetChannel : std::uint8_t {
  kStream,    // the stream connection only
  kAny,       // the stream connection or the datagram socket
  kBroadcast  // the advertisement listener
};

// One received message as its handler sees it. The sender is the player the
// message came from, for messages players send; null otherwise.
struct NetInbound {
  std::int32_t role = 0;
  Network::NetAddress from;
  // The host's number of the connection it came on; 0 for a datagram, and
  // for whatever a client receives.
  std::uint64_t connection = 0;
  std::uint32_t id = 0;
  const std::uint8_t* payload = nullptr;
  std::uint32_t size = 0;
  HvxPlayer* sender = nullptr;
};

struct NetMessageRule {
  std::uint32_t id;
  std::uint32_t minSize;
  NetSender from;
  NetChannel channel;
  // Whether the payload reads whole (tests check the minimum against it).
  bool (*read)(const std::uint8_t* payload, std::uint32_t size);
  // Reads the payload and acts on it; false drops the message.
  bool (*handle)(HvxNet& net, const NetInbound& message);
};

// Whether the side receiving is a server.
inline bool IsReceivedByServer(NetSender from) { return from == NetSender::kNewcomer || from == NetSender::kPlayer; }

// The row of a message a side receives, or null.
const NetMessageRule* FindNetMessageRule(std::span<const NetMessageRule> table, bool server, std::uint32_t id);

// A payload type's reader and an HvxNet handler of it, as one row's two
// functions.
template <typename Payload, bool (*Read)(const std::uint8_t*, std::uint32_t, Payload&)>
bool ReadsWhole(const std::uint8_t* payload, std::uint32_t size) {
  Payload value{};
  return Read(payload, size, value);
}

template <typename Payload, bool (*Read)(const std::uint8_t*, std::uint32_t, Payload&),
          bool (HvxNet::*Handle)(const NetInbound&, const Payload&)>
bool ReadThenHandle(HvxNet& net, const NetInbound& message) {
  Payload value{};
  if (!Read(message.payload, message.size, value)) return false;
  return (net.*Handle)(message, value);
}

template <typename Payload, bool (*Read)(const std::uint8_t*, std::uint32_t, Payload&),
          bool (HvxNet::*Handle)(const NetInbound&, const Payload&)>
constexpr NetMessageRule MakeNetMessageRule(std::uint32_t id, std::uint32_t minSize, NetSender from,
                                            NetChannel channel) {
  return {id, minSize, from, channel, &ReadsWhole<Payload, Read>, &ReadThenHandle<Payload, Read, Handle>};
}

}  // namespace Halvex::Internal
