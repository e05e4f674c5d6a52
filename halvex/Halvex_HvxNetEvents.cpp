/*
 * Turns network events into game notifications and into changes of players, groups and net
 * objects, on behalf of the one HvxNet held in Wire::registeredNet. The dispatch routines filter
 * events by session and role, HandleEvent separates payloads from closed sockets, and payloads go
 * on to the server or the client handler. The server handler knows a sender by its address and
 * relays text and data, while the client handler, once joined, listens to its own server. Each
 * handler answers whether it accepted the message, and CountMessage records that. Notify runs game
 * code that may replace the registered object, so several paths check the registration again
 * afterwards.
 */
#include "halvex/Halvex_HvxNet.h"

#include <algorithm>
#include <cmath>

#include "core/Core_Memory.h"
#include "core/Core_Time.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_GameObject.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Level.h"
#include "halvex/Halvex_NetworkFile.h"
#include "halvex/Internal_HvxNetShared.h"
#include "halvex/Internal_NetLimits.h"
#include "halvex/Internal_NetWire.h"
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
  // An event for another session, or for the role this object does not play, is skipped. The
  // answer is still true, because only false would make this routine responsible for freeing the
  // packet.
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
      // A missing payload is acceptable only with length 0. Anything else leaves before the
      // handlers and is not counted, neither as handled nor as dropped.
      if (!event.payload && event.payloadLength) return;
      CountMessage(event.messageKind,
                   server ? HandleServerMessage(event.socketId, event.address,
                                                static_cast<MessageId>(event.messageKind), event.payload,
                                                event.payloadLength)
                          : HandleClientMessage(event.socketId, event.address,
                                                static_cast<MessageId>(event.messageKind), event.payload,
                                                event.payloadLength));
      return;
    case Network::SocketClosed: {
      const std::int32_t role = server ? kServerStreamRole : kClientStreamRole;
      // Only the stream socket of the current role stands for the session, so the closing of a
      // datagram or broadcast socket changes nothing here.
      if (event.socketId != role) return;
      // A close this object asked for itself is not a lost session.
      if (ownCloses_[role] > 0) {
        // Each expected close uses up one count. With a count of 1, the first close event is
        // swallowed and a second one is treated as a lost session.
        --ownCloses_[role];
        return;
      }
      if (localPlayer_) DropPlayer(localPlayer_.Get());
      return;
    }
    case Network::ConnectionClosed:
      if (!server || event.socketId != kServerStreamRole) return;
      // The host learns here that a remote player's connection has ended. A connection that never
      // completed a join has no player under its address, so nothing is dropped for it.
      if (HvxPlayer* player = QueryPlayerByAddress(event.address))
        if (!player->IsLocal()) DropPlayer(player);
      return;
    default:
      return;
  }
}

// Feeds a payload straight to the handler of the current role, without the session check of the
// dispatch routines. Nothing happens, and nothing is counted, unless this object is the registered
// one.
void HvxNet::HandleMessageForTesting(std::int32_t socketId, const NetAddress& from, std::uint32_t messageId,
                                     const std::uint8_t* payload, std::uint32_t size) {
  if (Wire::registeredNet != this) return;
  CountMessage(messageId, isServer_ ? HandleServerMessage(socketId, from, static_cast<MessageId>(messageId), payload, size)
                                    : HandleClientMessage(socketId, from, static_cast<MessageId>(messageId), payload, size));
}

// A refused message raises only the shared dropped counter, whatever its ID. The ID comes from the
// wire, so it is compared with kMessageIdCount before it may index handledMessages_.
void HvxNet::CountMessage(std::uint32_t messageId, bool handled) {
  if (!handled)
    ++droppedMessages_;
  else if (messageId < kMessageIdCount)
    ++handledMessages_[messageId];
}

// Lets several test objects in one process take turns as the registered one. It fails while a
// different object that was not attached for testing holds the registration, so a real session is
// never displaced.
bool HvxNet::TakeTurnForTesting() {
  if (Wire::registeredNet && Wire::registeredNet != this && !Wire::registeredNet->attachedForTesting_) return false;
  Wire::registeredNet = this;
  return true;
}

// Puts the object into a hosting or joined state without a session or a handshake. It refuses if
// another object is registered, if this one is already attached, or if it has a session. Because
// session_ stays null, code reached from here must cope without one, as the password check in
// HandleJoinRequest does.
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
    localPlayer_ = local;
    allPlayers_->AddPlayer(local.Get());
  } else {
    // The client starts out joined, so no JoinReply is needed before other messages are accepted.
    // It knows only itself at first: text from the host is refused until a PlayerInfo has made the
    // host's ID known.
    isConnected_ = 1;
    Core::SmartPtr<HvxPlayer> local = HVX_NEW HvxPlayer("client", true, false, NetAddress("127.0.0.1", 2));
    local->SetID(2);
    localPlayer_ = local;
    allPlayers_->AddPlayer(local.Get());
  }
  return true;
}

// The code is either a refusal or the new player's ID; the client reads a value below zero as not
// joined. The result is true even for a refusal, so a request that was answered counts as handled.
bool HvxNet::ReplyToJoin(const NetAddress& to, std::int32_t code) {
  std::vector<std::uint8_t> reply;
  Wire::PutI32(reply, code);
  SendRaw(kServerStreamRole, MessageId::JoinReply, reply, to);
  return true;
}

bool HvxNet::HandleJoinRequest(const NetAddress& from, const std::uint8_t* payload, std::uint32_t size) {
  // One player per connection: a second request on it is not a new player.
  if (!isHosting_ || QueryPlayerByAddress(from)) return false;
  Wire::JoinRequestPayload request;
  if (!Wire::ParseJoinRequest(payload, size, request)) return false;
  if (!Internal::IsAcceptableNetName(request.player.name)) return ReplyToJoin(from, kJoinRefused);
  // The limit applies to the whole group, including the host if it is a member. With a limit of 4,
  // a request that arrives when the group holds 4 is turned down.
  if (allPlayers_->GetSize() >= maxPlayers_) return ReplyToJoin(from, kJoinFull);
  // Without a session there is no password to compare, so the request passes this step.
  const bool hasPassword = session_ ? session_->HasPassword() : false;
  if (hasPassword && request.password != session_->GetPassword()) return ReplyToJoin(from, kJoinBadPassword);
  // Only the name is taken from the record. The address is the one the
  // connection came from (datagrams go there, so a peer cannot point them
  // at a third party), and no joining player is the host.
  Core::SmartPtr<HvxPlayer> newcomer = HVX_NEW HvxPlayer(request.player.name, false, false, from);
  // The number is used up even if the join fails below. If 7 is given to a request that the game
  // then refuses, the next newcomer gets 8.
  newcomer->SetID(++Wire::playerCounter);
  // The newcomer has not been added yet, so a match here is a different player already using the
  // ID.
  if (QueryPlayerByID(newcomer->GetID())) return ReplyToJoin(from, kJoinIdTaken);
  if (!Notify(HVX_NEW NetPlayerMessage(kNetPlayerJoinRequest, newcomer.Get()))) return ReplyToJoin(from, kJoinRefused);
  // The game's answer came from a callback that may have ended hosting or changed the registered
  // object. In that case nothing is sent and nobody is added.
  if (Wire::registeredNet != this || !isHosting_) return false;
  // The reply must go out before the player list, because a client refuses PlayerInfo until a
  // JoinReply has marked it as connected.
  ReplyToJoin(from, static_cast<std::int32_t>(newcomer->GetID()));
  SendPlayerList(newcomer.Get());
  AddPlayer(newcomer.Get());
  return true;
}

// Charges a sender for what its message costs to pass on, not for what it sent: 100 bytes to a
// group of 4 cost 400. An empty group is charged as one recipient, so such messages are not free.
// The product is 64 bits wide because size times recipients can exceed 32 bits.
bool HvxNet::RelayShareCovers(std::uint32_t sender, std::uint32_t size, std::uint32_t recipients) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(size) * std::max<std::uint32_t>(recipients, 1);
  return relayShares_.Take(sender, bytes, Core::GetTime() / 1000.0);
}

bool HvxNet::HandleServerMessage(std::int32_t role, const NetAddress& from, MessageId id, const std::uint8_t* payload,
                                 std::uint32_t size) {
  if (!isHosting_) return false;
  bool streamOnly = false;
  switch (id) {
    case MessageId::JoinRequest:
    case MessageId::CreateGroup:
    case MessageId::DestroyGroup:
    case MessageId::RemoveNetObject:
    case MessageId::FullStateRequest:
      streamOnly = true;
      break;
    case MessageId::Text:
    case MessageId::Data:
    case MessageId::KeyboardState:
    case MessageId::MouseState:
    case MessageId::PingReply:
      break;
    default:
      return false;
  }
  // The stream socket may carry every message listed above, the datagram socket only those not
  // marked streamOnly. A CreateGroup that arrives as a datagram is refused, while a Text passes on
  // either.
  if (role != kServerStreamRole && (streamOnly || role != kServerDatagramRole)) return false;
  // This has to come before the sender lookup, since an address that is still joining has no
  // player yet.
  if (id == MessageId::JoinRequest) return HandleJoinRequest(from, payload, size);

  // Whoever sent it is the player of the address it came from; the ids a
  // message names must be that player's.
  Core::SmartPtr<HvxPlayer> sender = QueryPlayerByAddress(from);
  // The host acts for its own player directly, so a message that resolves to the local player is
  // refused like one from an unknown address.
  if (!sender || sender->IsLocal()) return false;
  const std::uint32_t senderId = sender->GetID();
  switch (id) {
    case MessageId::CreateGroup: {
      Wire::CreateGroupPayload message;
      if (!Wire::ParseCreateGroup(payload, size, message) || message.owner != senderId) return false;
      if (!Internal::IsAcceptableNetName(message.name)) return false;
      if (!Internal::MayAddPeerGroup(groups_, sender.Get(), message.group)) return false;
      Core::SmartPtr<HvxGroup> group = HVX_NEW HvxGroup(message.name, sender.Get());
      // The group keeps the ID the client chose, which is why MayAddPeerGroup has to approve that
      // ID first.
      group->SetID(message.group);
      for (std::uint32_t member : message.members) group->AddPlayer(QueryPlayerByID(member));
      return CreateGroup(group.Get());
    }
    case MessageId::DestroyGroup: {
      std::uint32_t owner = 0;
      std::uint32_t groupId = 0;
      if (!Wire::ParsePair(payload, size, owner, groupId) || owner != senderId) return false;
      // Only the sender's own groups: "All_Players" and other players'
      // groups are not a client's to destroy.
      HvxGroup* group = QueryGroup(groupId, sender.Get());
      return group && group->GetOwner() == sender.Get() && DestroyGroup(group);
    }
    case MessageId::RemoveNetObject: {
      std::uint32_t owner = 0;
      std::uint32_t number = 0;
      // A client removes only objects it owns.
      if (!Wire::ParsePair(payload, size, owner, number) || owner != senderId) return false;
      // Only the owner field is compared here. The object number is left to the handler, which the
      // client side shares and which receives the whole payload again.
      return HandleRemoveNetObject(payload, size);
    }
    case MessageId::FullStateRequest: {
      std::uint32_t player = 0;
      if (!Wire::ParseLeadingU32(payload, size, player) || player != senderId) return false;
      // To the player who asked, and to no one else.
      SendFullState(sender.Get());
      return true;
    }
    case MessageId::Text: {
      Wire::TextPayload message;
      if (!Wire::ParseText(payload, size, message) || message.sender != senderId) return false;
      // The group field has two meanings. With the mark bit set, the remaining bits are a player
      // ID, so the mark combined with 5 addresses player 5; without it the field is a group ID.
      if (message.group & kTextToPlayerMark) {
        HvxPlayer* target = QueryPlayerByID(message.group & ~kTextToPlayerMark);
        if (!target) return false;
        if (target->IsLocal())
          Notify(HVX_NEW NetTextMessage(kNetText, message.text, sender.Get()));
        else if (RelayShareCovers(senderId, size, 1))
          SendToPlayer(Wire::MessageCode(MessageId::Text), payload, size, target, true);
        // A text over the sender's share is not relayed but still answers true, so it does not
        // raise the dropped message counter.
        return true;
      }
      HvxGroup* group = QueryGroup(message.group, sender.Get());
      if (group) {
        if (!RelayShareCovers(senderId, size, group->GetSize())) return true;  // dropped and counted
        // The payload is relayed byte for byte, and the receiving clients look up the sender by
        // the ID inside it. That is why the ID had to match the sender's own above.
        Send(Wire::MessageCode(MessageId::Text), payload, size, group, true);
        if (Wire::registeredNet == this && localPlayer_ && group->ContainsPlayer(localPlayer_.Get()))
          Notify(HVX_NEW NetTextMessage(kNetText, message.text, sender.Get()));
        return true;
      }
      return false;
    }
    case MessageId::Data: {
      Wire::DataPayload message;
      if (!Wire::ParseData(payload, size, message) || message.sender != senderId) return false;
      HvxGroup* group = QueryGroup(message.group, sender.Get());
      if (!group) return false;
      if (!RelayShareCovers(senderId, size, group->GetSize())) return true;  // dropped and counted
      Send(Wire::MessageCode(MessageId::Data), payload, size, group, true);
      // The host's own copy is delivered through Notify rather than the network, and only if it
      // belongs to the group and this object is still registered after the send.
      if (Wire::registeredNet == this && localPlayer_ && group->ContainsPlayer(localPlayer_.Get()))
        Notify(HVX_NEW NetDataMessage(kNetData, message.value, message.size, message.data, sender.Get()));
      return true;
    }
    case MessageId::KeyboardState:
    case MessageId::MouseState: {
      std::uint32_t player = 0;
      if (!Wire::ParseLeadingU32(payload, size, player) || player != senderId) return false;
      if (id == MessageId::KeyboardState) {
        // The state follows the 4-byte player ID, so a 20-byte payload passes on 16 bytes. The
        // subtraction relies on ParseLeadingU32 refusing fewer than 4 bytes; otherwise size - 4
        // would wrap to a huge length.
        if (Input::Keyboard* keyboard = sender->GetKeyboard()) keyboard->SetNetworkState(payload + 4, size - 4);
      } else if (Input::Mouse* mouse = sender->GetMouse()) {
        mouse->SetNetworkState(payload + 4, size - 4);
      }
      return true;
    }
    case MessageId::PingReply: {
      std::uint32_t player = 0;
      if (!Wire::ParseLeadingU32(payload, size, player) || player != senderId) return false;
      UpdatePingTime(player, Core::GetTime());
      return true;
    }
    default:
      return false;
  }
}

bool HvxNet::HandleClientMessage(std::int32_t role, const NetAddress& from, MessageId id, const std::uint8_t* payload,
                                 std::uint32_t size) {
  if (id == MessageId::SessionAdvertisement) {
    // Advertisements matter only while looking for a session, so they are refused once connected
    // and on any socket but the broadcast listener.
    if (role != kBroadcastListenerRole || isConnected_) return false;
    Wire::Advertisement advertisement;
    if (!Wire::ParseAdvertisement(payload, size, advertisement)) return false;
    HvxBroadcast record;
    record.hostName = advertisement.sessionName;
    record.networkID = advertisement.networkID;
    record.address = advertisement.address;
    record.maxPlayers = advertisement.maxPlayers;
    record.players = advertisement.players;
    record.isPasswordProtected = advertisement.hasPassword ? 1 : 0;
    record.age = 0.0f;
    UpdateOnlineSession(record);
    return true;
  }
  if (id == MessageId::JoinReply) {
    std::int32_t code = 0;
    // A reply counts only while one is awaited, on the client's stream, and from the server that
    // was asked.
    if (role != kClientStreamRole || !awaitingJoinReply_ || from != joinServer_) return false;
    if (!Wire::PayloadReader(payload, size).I32(code)) return false;
    // Cleared after the code was read, so a reply too short to parse leaves the client waiting,
    // and before Notify, so the callback already sees the wait as over.
    awaitingJoinReply_ = false;
    Notify(HVX_NEW NetDataMessage(kNetJoinReply, 0, 0, reinterpret_cast<const std::uint8_t*>(&code), nullptr));
    // The game has been told the code by now, also for a refusal. The callback may have closed the
    // session or changed the registered object, so the joined state is set only if both are still
    // in place.
    if (Wire::registeredNet != this || code < 0 || !session_) return true;
    isConnected_ = 1;
    // What follows the reply on the stream is the server's already.
    serverAddress_ = joinServer_;
    session_->StopListeningForBroadcasts(true);
    // From here on the local player carries the ID the host assigned: a reply of 5 makes it player
    // 5.
    if (localPlayer_) localPlayer_->SetID(static_cast<std::uint32_t>(code));
    return true;
  }

  // Everything else comes from the server of the session this client has
  // joined: on its stream, or as a datagram from its address.
  if (!isConnected_) return false;
  bool streamOnly = false;
  switch (id) {
    case MessageId::PlayerInfo:
    case MessageId::PlayerLeft:
    case MessageId::AddNetObject:
    case MessageId::RemoveNetObject:
    case MessageId::FullState:
      streamOnly = true;
      break;
    case MessageId::SyncNetObject:
    case MessageId::Text:
    case MessageId::Data:
    case MessageId::LevelName:
    case MessageId::Ping:
      break;
    default:
      return false;
  }
  if (role == kClientStreamRole) {
    if (from != serverAddress_) return false;
  } else if (streamOnly || role != kClientDatagramRole || from != serverAddress_) {
    return false;
  }

  switch (id) {
    case MessageId::PlayerInfo: {
      Wire::PayloadReader reader(payload, size);
      Wire::PlayerRecord record;
      // A server is held to the same name bound as its players: the list it
      // sends is kept for the whole session.
      if (!Wire::ReadPlayerRecord(reader, record) || !Internal::IsAcceptableNetName(record.name)) return false;
      // The player is never marked local, whatever the record says. Unlike on the server, the
      // address and the host flag come from the record, because it describes someone other than
      // the sender.
      Core::SmartPtr<HvxPlayer> player = HVX_NEW HvxPlayer(record.name, false, record.host != 0, record.address);
      player->SetID(record.id);
      AddPlayer(player.Get());
      return true;
    }
    case MessageId::PlayerLeft: {
      Wire::PayloadReader reader(payload, size);
      Wire::PlayerRecord record;
      if (!Wire::ReadPlayerRecord(reader, record)) return false;
      // The player as this client knows it, so that the game is told about
      // the object it was given when the player was added.
      Core::SmartPtr<HvxPlayer> player = QueryPlayerByID(record.id);
      return player && DropPlayer(player.Get());
    }
    case MessageId::RemoveNetObject: {
      return HandleRemoveNetObject(payload, size);
    }
    case MessageId::AddNetObject:
      return HandleAddNetObject(payload, size);
    case MessageId::SyncNetObject:
      return HandleSyncNetObject(payload, size);
    case MessageId::FullState:
      return HandleFullState(payload, size);
    case MessageId::Text: {
      Wire::TextPayload message;
      if (!Wire::ParseText(payload, size, message)) return false;
      HvxPlayer* sender = QueryPlayerByID(message.sender);
      // A text naming the local player as its sender is refused, so a client does not hear its own
      // words again if the relay includes it.
      if (!sender || sender->IsLocal()) return false;
      Notify(HVX_NEW NetTextMessage(kNetText, message.text, sender));
      return true;
    }
    case MessageId::Data: {
      Wire::DataPayload message;
      if (!Wire::ParseData(payload, size, message)) return false;
      HvxPlayer* sender = QueryPlayerByID(message.sender);
      if (!sender || sender->IsLocal()) return false;
      Notify(HVX_NEW NetDataMessage(kNetData, message.value, message.size, message.data, sender));
      return true;
    }
    case MessageId::LevelName: {
      Core::String name;
      if (!Wire::ParseLevelName(payload, size, name)) return false;
      Game* game = Game::GetInstance();
      Level* level = game ? game->GetCurrentLevel() : nullptr;
      // Only a different name causes a change, so repeated announcements of the running level do
      // not restart it. Without a current level nothing is loaded, yet the message counts as
      // handled.
      if (level && level->GetName() != name) game->GoToLevel(name);
      return true;
    }
    case MessageId::Ping: {
      std::uint32_t serverId = 0;
      // The ID is read only to turn away a payload too short to hold it; the reply does not use
      // its value.
      if (!Wire::ParseLeadingU32(payload, size, serverId)) return false;
      SendPingReply();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace Halvex
