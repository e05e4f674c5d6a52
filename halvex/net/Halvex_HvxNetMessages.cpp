// The messages the network object receives: one table of them, and the
// handlers its rows name. By the time a handler runs, its message has
// come from whom its row allows, on a socket its row allows, and its
// payload has been read whole.
#include <algorithm>

#include "core/Core_Memory.h"
#include "core/Core_Time.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Level.h"
#include "halvex/net/Halvex_HvxNet.h"
#include "halvex/net/Internal_HvxNetShared.h"
#include "halvex/net/Internal_NetLimits.h"
#include "halvex/net/Internal_NetMessageTable.h"
#include "halvex/net/Internal_NetWire.h"
#include "network/Network_Session.h"

namespace Halvex {

using Network::NetAddress;
namespace Wire = Internal;

namespace Internal {

const NetMessageRule* FindNetMessageRule(std::span<const NetMessageRule> table, bool server, std::uint32_t id) {
  for (const NetMessageRule& rule : table)
    if (rule.id == id && IsReceivedByServer(rule.from) == server) return &rule;
  return nullptr;
}

}  // namespace Internal

std::span<const Internal::NetMessageRule> HvxNet::MessageTable() {
  using Internal::MakeNetMessageRule;
  using Internal::NetChannel;
  using Internal::NetSender;
  using Id = MessageId;
  constexpr auto code = [](Id id) { return static_cast<std::uint32_t>(id); };
  constexpr std::uint32_t kPlayerRecord = Wire::kPlayerRecordFixedSize + 1;  // an empty name's terminator
  // The least each payload can be: its fixed fields, and one byte for each
  // text's terminator.
  static constexpr Internal::NetMessageRule kTable[] = {
      // Received by the server.
      MakeNetMessageRule<Wire::JoinRequestPayload, Wire::ParseJoinRequest, &HvxNet::OnJoinRequest>(
          code(Id::JoinRequest), 1 + kPlayerRecord, NetSender::kNewcomer, NetChannel::kStream),
      MakeNetMessageRule<Wire::CreateGroupPayload, Wire::ParseCreateGroup, &HvxNet::OnCreateGroup>(
          code(Id::CreateGroup), 9, NetSender::kPlayer, NetChannel::kStream),
      MakeNetMessageRule<Wire::IdPair, Wire::ParsePair, &HvxNet::OnDestroyGroup>(
          code(Id::DestroyGroup), 8, NetSender::kPlayer, NetChannel::kStream),
      MakeNetMessageRule<Wire::IdPair, Wire::ParsePair, &HvxNet::OnPlayerRemovesNetObject>(
          code(Id::RemoveNetObject), 8, NetSender::kPlayer, NetChannel::kStream),
      MakeNetMessageRule<std::uint32_t, Wire::ParseLeadingU32, &HvxNet::OnFullStateRequest>(
          code(Id::FullStateRequest), 4, NetSender::kPlayer, NetChannel::kStream),
      MakeNetMessageRule<Wire::TextPayload, Wire::ParseText, &HvxNet::OnPlayerText>(
          code(Id::Text), 9, NetSender::kPlayer, NetChannel::kAny),
      MakeNetMessageRule<Wire::DataPayload, Wire::ParseData, &HvxNet::OnPlayerData>(
          code(Id::Data), 16, NetSender::kPlayer, NetChannel::kAny),
      MakeNetMessageRule<std::uint32_t, Wire::ParseLeadingU32, &HvxNet::OnInputState>(
          code(Id::KeyboardState), 4, NetSender::kPlayer, NetChannel::kAny),
      MakeNetMessageRule<std::uint32_t, Wire::ParseLeadingU32, &HvxNet::OnInputState>(
          code(Id::MouseState), 4, NetSender::kPlayer, NetChannel::kAny),
      MakeNetMessageRule<std::uint32_t, Wire::ParseLeadingU32, &HvxNet::OnPingReply>(
          code(Id::PingReply), 4, NetSender::kPlayer, NetChannel::kAny),
      // Received by a client.
      MakeNetMessageRule<Wire::Advertisement, Wire::ParseAdvertisement, &HvxNet::OnAdvertisement>(
          code(Id::SessionAdvertisement), Wire::kAdvertisementFixedSize + 1, NetSender::kBeacon,
          NetChannel::kBroadcast),
      MakeNetMessageRule<std::int32_t, Wire::ParseJoinReply, &HvxNet::OnJoinReply>(
          code(Id::JoinReply), 4, NetSender::kJoiningServer, NetChannel::kStream),
      MakeNetMessageRule<Wire::PlayerRecord, Wire::ParsePlayerRecord, &HvxNet::OnPlayerInfo>(
          code(Id::PlayerInfo), kPlayerRecord, NetSender::kServer, NetChannel::kStream),
      MakeNetMessageRule<Wire::PlayerRecord, Wire::ParsePlayerRecord, &HvxNet::OnPlayerLeft>(
          code(Id::PlayerLeft), kPlayerRecord, NetSender::kServer, NetChannel::kStream),
      // A layer index and the base name's length at least.
      MakeNetMessageRule<Wire::StreamRecord, Wire::ParseStreamRecord, &HvxNet::OnAddNetObject>(
          code(Id::AddNetObject), 8, NetSender::kServer, NetChannel::kStream),
      MakeNetMessageRule<Wire::IdPair, Wire::ParsePair, &HvxNet::OnServerRemovesNetObject>(
          code(Id::RemoveNetObject), 8, NetSender::kServer, NetChannel::kStream),
      // The object count.
      MakeNetMessageRule<Wire::StreamRecord, Wire::ParseStreamRecord, &HvxNet::OnFullState>(
          code(Id::FullState), 4, NetSender::kServer, NetChannel::kStream),
      // The object count, its owner and its number.
      MakeNetMessageRule<Wire::StreamRecord, Wire::ParseStreamRecord, &HvxNet::OnSyncNetObject>(
          code(Id::SyncNetObject), 12, NetSender::kServer, NetChannel::kAny),
      MakeNetMessageRule<Wire::TextPayload, Wire::ParseText, &HvxNet::OnServerText>(
          code(Id::Text), 9, NetSender::kServer, NetChannel::kAny),
      MakeNetMessageRule<Wire::DataPayload, Wire::ParseData, &HvxNet::OnServerData>(
          code(Id::Data), 16, NetSender::kServer, NetChannel::kAny),
      MakeNetMessageRule<Core::String, Wire::ParseLevelName, &HvxNet::OnLevelName>(
          code(Id::LevelName), 1, NetSender::kServer, NetChannel::kAny),
      MakeNetMessageRule<std::uint32_t, Wire::ParseLeadingU32, &HvxNet::OnPing>(
          code(Id::Ping), 4, NetSender::kServer, NetChannel::kAny),
  };
  return kTable;
}

// ---- Received by the server --------------------------------------------------------------

bool HvxNet::ReplyToJoin(const Internal::NetInbound& join, std::int32_t code) {
  std::vector<std::uint8_t> reply;
  Wire::PutI32(reply, code);
  // On the connection the join came on, or on none: never on a later one
  // from the same address and port.
  SendRaw(kServerStreamRole, MessageId::JoinReply, reply, join.from, join.connection);
  return true;
}

bool HvxNet::OnJoinRequest(const Internal::NetInbound& message, const Internal::JoinRequestPayload& request) {
  const NetAddress& from = message.from;
  // One player per connection: a second request on it is not a new player.
  if (PlayerOf(message)) return false;
  if (!Internal::IsAcceptableNetName(request.player.name)) return ReplyToJoin(message, kJoinRefused);
  if (roster_.AllPlayers()->GetSize() >= maxPlayers_) return ReplyToJoin(message, kJoinFull);
  const bool hasPassword = session_ ? session_->HasPassword() : false;
  if (hasPassword && request.password != session_->GetPassword()) return ReplyToJoin(message, kJoinBadPassword);
  // Only the name is taken from the record. The address is the one the
  // connection came from (datagrams go there, so a peer cannot point them
  // at a third party), and no joining player is the host.
  Core::SmartPtr<HvxPlayer> newcomer = HVX_NEW HvxPlayer(request.player.name, false, false, from);
  newcomer->SetConnection(message.connection);
  newcomer->SetID(++Wire::playerCounter);
  if (QueryPlayerByID(newcomer->GetID())) return ReplyToJoin(message, kJoinIdTaken);
  if (!Notify(HVX_NEW NetPlayerMessage(kNetPlayerJoinRequest, newcomer.Get()))) return ReplyToJoin(message, kJoinRefused);
  if (Wire::registeredNet != this || !isHosting_) return false;
  // A player's connection is never taken for a newcomer's, however quiet
  // the player stays: only connections that joined nobody are. So it is
  // kept before the newcomer is told it joined (the session held its slot
  // from the join's arrival until now), and one the session has already
  // let go (closed or reset by its peer while this join waited to be taken
  // in) is answered nothing and joins nobody: its peer sees the close, as
  // one turned away at the cap does.
  if (session_ && !session_->KeepConnection(kServerStreamRole, from, true, message.connection)) return false;
  ReplyToJoin(message, static_cast<std::int32_t>(newcomer->GetID()));
  SendPlayerList(newcomer.Get());
  AddPlayer(newcomer.Get());
  return true;
}

bool HvxNet::RelayShareCovers(std::uint32_t sender, std::uint32_t size, std::uint32_t recipients) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(size) * std::max<std::uint32_t>(recipients, 1);
  return relayShares_.Take(sender, bytes, Core::GetTime() / 1000.0);
}

bool HvxNet::OnCreateGroup(const Internal::NetInbound& message, const Internal::CreateGroupPayload& payload) {
  HvxPlayer* sender = message.sender;
  if (payload.owner != sender->GetID()) return false;
  if (!Internal::IsAcceptableNetName(payload.name)) return false;
  if (!Internal::MayAddPeerGroup(roster_.Groups(), sender, payload.group)) return false;
  Core::SmartPtr<HvxGroup> group = HVX_NEW HvxGroup(payload.name, sender);
  group->SetID(payload.group);
  for (std::uint32_t member : payload.members) group->AddPlayer(QueryPlayerByID(member));
  return CreateGroup(group.Get());
}

bool HvxNet::OnDestroyGroup(const Internal::NetInbound& message, const Internal::IdPair& ids) {
  if (ids.first != message.sender->GetID()) return false;
  // Only the sender's own groups: "All_Players" and other players' groups
  // are not a client's to destroy.
  HvxGroup* group = QueryGroup(ids.second, message.sender);
  return group && group->GetOwner() == message.sender && DestroyGroup(group);
}

bool HvxNet::OnPlayerRemovesNetObject(const Internal::NetInbound& message, const Internal::IdPair& ids) {
  // A client removes only objects it owns.
  if (ids.first != message.sender->GetID()) return false;
  return RemoveKeptNetObject(message, ids);
}

bool HvxNet::OnFullStateRequest(const Internal::NetInbound& message, const std::uint32_t& player) {
  if (player != message.sender->GetID()) return false;
  // To the player who asked, and to no one else.
  SendFullState(message.sender);
  return true;
}

bool HvxNet::OnPlayerText(const Internal::NetInbound& message, const Internal::TextPayload& text) {
  HvxPlayer* sender = message.sender;
  const std::uint32_t senderId = sender->GetID();
  if (text.sender != senderId) return false;
  if (text.group & kTextToPlayerMark) {
    HvxPlayer* target = QueryPlayerByID(text.group & ~kTextToPlayerMark);
    if (!target) return false;
    if (target->IsLocal())
      Notify(HVX_NEW NetTextMessage(kNetText, text.text, sender));
    else if (RelayShareCovers(senderId, message.size, 1))
      SendToPlayer(Wire::MessageCode(MessageId::Text), message.payload, message.size, target, true);
    return true;
  }
  HvxGroup* group = QueryGroup(text.group, sender);
  if (!group) return false;
  if (!RelayShareCovers(senderId, message.size, group->GetSize())) return true;  // dropped and counted
  Send(Wire::MessageCode(MessageId::Text), message.payload, message.size, group, true);
  if (Wire::registeredNet == this && roster_.Local() && group->ContainsPlayer(roster_.Local().Get()))
    Notify(HVX_NEW NetTextMessage(kNetText, text.text, sender));
  return true;
}

bool HvxNet::OnPlayerData(const Internal::NetInbound& message, const Internal::DataPayload& data) {
  HvxPlayer* sender = message.sender;
  const std::uint32_t senderId = sender->GetID();
  if (data.sender != senderId) return false;
  HvxGroup* group = QueryGroup(data.group, sender);
  if (!group) return false;
  if (!RelayShareCovers(senderId, message.size, group->GetSize())) return true;  // dropped and counted
  Send(Wire::MessageCode(MessageId::Data), message.payload, message.size, group, true);
  if (Wire::registeredNet == this && roster_.Local() && group->ContainsPlayer(roster_.Local().Get()))
    Notify(HVX_NEW NetDataMessage(kNetData, data.value, data.size, data.data, sender));
  return true;
}

bool HvxNet::OnInputState(const Internal::NetInbound& message, const std::uint32_t& player) {
  if (player != message.sender->GetID()) return false;
  // The device's state follows the player id.
  const std::uint8_t* state = message.payload + 4;
  const std::uint32_t size = message.size - 4;
  if (message.id == Wire::MessageCode(MessageId::KeyboardState)) {
    if (Input::Keyboard* keyboard = message.sender->GetKeyboard()) keyboard->SetNetworkState(state, size);
  } else if (Input::Mouse* mouse = message.sender->GetMouse()) {
    mouse->SetNetworkState(state, size);
  }
  return true;
}

bool HvxNet::OnPingReply(const Internal::NetInbound& message, const std::uint32_t& player) {
  if (player != message.sender->GetID()) return false;
  UpdatePingTime(player, Core::GetTime());
  return true;
}

// ---- Received by a client ----------------------------------------------------------------

bool HvxNet::OnAdvertisement(const Internal::NetInbound&, const Internal::Advertisement& advertisement) {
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

bool HvxNet::OnJoinReply(const Internal::NetInbound&, const std::int32_t& code) {
  awaitingJoinReply_ = false;
  // The game is handed its own copy: the reply's bytes are not the code's.
  std::int32_t answer = code;
  Notify(HVX_NEW NetDataMessage(kNetJoinReply, 0, 0, reinterpret_cast<const std::uint8_t*>(&answer), nullptr));
  if (Wire::registeredNet != this || answer < 0 || !session_) return true;
  isConnected_ = 1;
  // What follows the reply on the stream is the server's already.
  serverAddress_ = joinServer_;
  session_->StopListeningForBroadcasts(true);
  if (roster_.Local()) roster_.Local()->SetID(static_cast<std::uint32_t>(answer));
  return true;
}

static_assert(Internal::kMaxSessionPlayers == Network::Hvx_Session::kDefaultMaxConnections + 1,
              "a client keeps as many players as a host can hold");

bool HvxNet::OnPlayerInfo(const Internal::NetInbound&, const Internal::PlayerRecord& record) {
  // A server is held to the same bounds as its players: the list it sends
  // is kept for the whole session, so neither a name past the bound nor a
  // player past what a session can hold is kept.
  if (!Internal::IsAcceptableNetName(record.name)) return false;
  if (roster_.AllPlayers()->GetSize() >= Internal::kMaxSessionPlayers && !QueryPlayerByID(record.id)) return false;
  Core::SmartPtr<HvxPlayer> player = HVX_NEW HvxPlayer(record.name, false, record.host != 0, record.address);
  player->SetID(record.id);
  AddPlayer(player.Get());
  return true;
}

bool HvxNet::OnPlayerLeft(const Internal::NetInbound&, const Internal::PlayerRecord& record) {
  // The player as this client knows it, so that the game is told about the
  // object it was given when the player was added.
  Core::SmartPtr<HvxPlayer> player = QueryPlayerByID(record.id);
  return player && DropPlayer(player.Get());
}

bool HvxNet::OnServerRemovesNetObject(const Internal::NetInbound& message, const Internal::IdPair& ids) {
  return RemoveKeptNetObject(message, ids);
}

bool HvxNet::OnAddNetObject(const Internal::NetInbound& message, const Internal::StreamRecord&) {
  return HandleAddNetObject(message.payload, message.size);
}

bool HvxNet::OnSyncNetObject(const Internal::NetInbound& message, const Internal::StreamRecord&) {
  return HandleSyncNetObject(message.payload, message.size);
}

bool HvxNet::OnFullState(const Internal::NetInbound& message, const Internal::StreamRecord&) {
  return HandleFullState(message.payload, message.size);
}

bool HvxNet::OnServerText(const Internal::NetInbound&, const Internal::TextPayload& text) {
  HvxPlayer* sender = QueryPlayerByID(text.sender);
  if (!sender || sender->IsLocal()) return false;
  Notify(HVX_NEW NetTextMessage(kNetText, text.text, sender));
  return true;
}

bool HvxNet::OnServerData(const Internal::NetInbound&, const Internal::DataPayload& data) {
  HvxPlayer* sender = QueryPlayerByID(data.sender);
  if (!sender || sender->IsLocal()) return false;
  Notify(HVX_NEW NetDataMessage(kNetData, data.value, data.size, data.data, sender));
  return true;
}

bool HvxNet::OnLevelName(const Internal::NetInbound&, const Core::String& name) {
  Game* game = Game::GetInstance();
  Level* level = game ? game->GetCurrentLevel() : nullptr;
  if (level && level->GetName() != name) game->GoToLevel(name);
  return true;
}

bool HvxNet::OnPing(const Internal::NetInbound&, const std::uint32_t&) {
  SendPingReply();
  return true;
}

}  // namespace Halvex
