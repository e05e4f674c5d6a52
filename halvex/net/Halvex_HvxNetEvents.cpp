#include "halvex/net/Halvex_HvxNet.h"

#include "core/Core_Memory.h"
#include "halvex/net/Internal_HvxNetShared.h"
#include "network/Network_NetworkEvent.h"
#include "network/Network_Session.h"

namespace Halvex {

using Network::NetAddress;
using Network::NetworkEvent;
namespace Wire = Internal;

// ---- Received events ---------------------------------------------------------------------

bool HvxNet::ServerDispatch(NetworkEvent* event) {
  HvxNet* net = Wire::registeredNet;
  if (!net) {
    if (event) event->FreePacket();  // answering false hands the packet to this routine
    return false;
  }
  if (event && event->session == net->session_ && net->isServer_) net->HandleEvent(*event, true);
  return true;
}

bool HvxNet::ClientDispatch(NetworkEvent* event) {
  HvxNet* net = Wire::registeredNet;
  if (!net) {
    if (event) event->FreePacket();
    return false;
  }
  if (event && event->session == net->session_ && !net->isServer_) net->HandleEvent(*event, false);
  return true;
}

void HvxNet::HandleEvent(NetworkEvent& event, bool server) {
  switch (event.kind) {
    case Network::DataReceived:
      if (event.payload || !event.payloadLength)
        CountMessage(event.messageKind, HandleMessage(event.socketId, event.address, event.connection,
                                                      event.messageKind, event.payload, event.payloadLength));
      // A join, whatever became of it, has been answered now: if it did not
      // make a player, it holds its connection's slot no longer (the session
      // holds it from the join's arrival to this frame).
      if (server && event.connection != 0 && event.messageKind == Wire::MessageCode(MessageId::JoinRequest) &&
          Wire::registeredNet == this && session_)
        session_->AnswerKeepRequest(event.socketId, event.address, event.connection);
      return;
    case Network::SocketClosed: {
      const std::int32_t role = server ? kServerStreamRole : kClientStreamRole;
      if (event.socketId != role) return;
      // A close this object asked for itself is not a lost session.
      if (ownCloses_[role] > 0) {
        --ownCloses_[role];
        return;
      }
      if (roster_.Local()) DropPlayer(roster_.Local().Get());
      return;
    }
    case Network::ConnectionClosed:
      if (!server || event.socketId != kServerStreamRole) return;
      // The player who joined on that very connection: a later connection
      // from the same address and port is another peer.
      if (HvxPlayer* player = QueryPlayerByConnection(event.connection))
        if (!player->IsLocal()) DropPlayer(player);
      return;
    default:
      return;
  }
}

void HvxNet::HandleMessageForTesting(std::int32_t socketId, const NetAddress& from, std::uint32_t messageId,
                                     const std::uint8_t* payload, std::uint32_t size) {
  if (Wire::registeredNet != this) return;
  CountMessage(messageId, HandleMessage(socketId, from, 0, messageId, payload, size));
}

void HvxNet::CountMessage(std::uint32_t messageId, bool handled) {
  if (!handled)
    ++droppedMessages_;
  else if (messageId < kMessageIdCount)
    ++handledMessages_[messageId];
}

bool HvxNet::TakeTurnForTesting() {
  if (Wire::registeredNet && Wire::registeredNet != this && !Wire::registeredNet->attachedForTesting_) return false;
  Wire::registeredNet = this;
  return true;
}

bool HvxNet::AttachForTesting(bool asServer, NetMessageCallback callback, std::uint32_t maxPlayers) {
  if ((Wire::registeredNet && Wire::registeredNet != this) || attachedForTesting_ || session_) return false;
  Wire::registeredNet = this;
  attachedForTesting_ = 1;
  updateRate_ = 60;
  updatePeriod_ = 1.0f / 60.0f;
  updateTimer_ = 0.0f;
  messageCallback_ = callback;
  isServer_ = asServer ? 1 : 0;
  maxPlayers_ = maxPlayers;
  serverAddress_ = NetAddress("127.0.0.1", 1);
  if (asServer) {
    isHosting_ = 1;
    Core::SmartPtr<HvxPlayer> local = HVX_NEW HvxPlayer("host", true, true, serverAddress_);
    local->SetID(++Wire::playerCounter);
    roster_.Local() = local;
    roster_.AllPlayers()->AddPlayer(local.Get());
  } else {
    isConnected_ = 1;
    Core::SmartPtr<HvxPlayer> local = HVX_NEW HvxPlayer("client", true, false, NetAddress("127.0.0.1", 2));
    local->SetID(2);
    roster_.Local() = local;
    roster_.AllPlayers()->AddPlayer(local.Get());
  }
  return true;
}

// ---- One received message ----------------------------------------------------------------

bool HvxNet::MayArrive(const Internal::NetMessageRule& rule, std::int32_t role, const NetAddress& from) const {
  const bool server = Internal::IsReceivedByServer(rule.from);
  const std::int32_t stream = server ? kServerStreamRole : kClientStreamRole;
  const std::int32_t datagram = server ? kServerDatagramRole : kClientDatagramRole;
  switch (rule.channel) {
    case Internal::NetChannel::kStream:
      if (role != stream) return false;
      break;
    case Internal::NetChannel::kAny:
      if (role != stream && role != datagram) return false;
      break;
    case Internal::NetChannel::kBroadcast:
      if (role != kBroadcastListenerRole) return false;
      break;
  }
  switch (rule.from) {
    case Internal::NetSender::kNewcomer:
    case Internal::NetSender::kPlayer:
      return isHosting_ != 0;
    case Internal::NetSender::kBeacon:
      return !isConnected_;
    case Internal::NetSender::kJoiningServer:
      return awaitingJoinReply_ && from == joinServer_;
    case Internal::NetSender::kServer:
      // Everything else a client takes comes from the server of the session
      // it has joined: on its stream, or as a datagram from its address.
      return isConnected_ && from == serverAddress_;
  }
  return false;
}

HvxPlayer* HvxNet::PlayerOf(const Internal::NetInbound& message) const {
  return message.connection != 0 ? QueryPlayerByConnection(message.connection) : QueryPlayerByAddress(message.from);
}

bool HvxNet::HandleMessage(std::int32_t role, const NetAddress& from, std::uint64_t connection,
                           std::uint32_t messageId, const std::uint8_t* payload, std::uint32_t size) {
  const Internal::NetMessageRule* rule = Internal::FindNetMessageRule(MessageTable(), isServer_ != 0, messageId);
  if (!rule || size < rule->minSize || !MayArrive(*rule, role, from)) return false;
  Internal::NetInbound message;
  message.role = role;
  message.from = from;
  message.connection = connection;
  message.id = messageId;
  message.payload = payload;
  message.size = size;
  Core::SmartPtr<HvxPlayer> sender;
  if (rule->from == Internal::NetSender::kPlayer) {
    // Whoever sent it is the player it came from; the ids a message names
    // must be that player's.
    sender = PlayerOf(message);
    if (!sender || sender->IsLocal()) return false;
    message.sender = sender.Get();
  }
  return rule->handle(*this, message);
}

}  // namespace Halvex
