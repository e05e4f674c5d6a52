#pragma once
// The game-facing network API: a small client/server protocol on top of the
// network engine's sessions. A server hosts a session, admits players and
// advertises itself with a periodic datagram; a client lists the sessions
// it hears, joins one over a stream connection and then talks only to the
// server, which relays. Everything here runs on the main thread: the
// engine's threads only queue events, which Update hands over.
//
// Every peer is untrusted. Each message is checked against its payload
// before a field is read, a stream message must arrive on a stream socket,
// a datagram only from a known player (on a client: only from the server),
// and the player ids a message names must be the ones of the connection it
// came on. A message that fails any of this is dropped.

#include <cstdint>
#include <span>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "halvex/net/Halvex_HvxBroadcast.h"
#include "halvex/net/Halvex_HvxGroup.h"
#include "halvex/net/Halvex_HvxPlayer.h"
#include "halvex/net/Halvex_HvxReplication.h"
#include "halvex/net/Halvex_HvxRoster.h"
#include "halvex/net/Halvex_HvxSessionList.h"
#include "halvex/net/Halvex_NetLink.h"
#include "halvex/net/Halvex_NetMessage.h"
#include "halvex/net/Halvex_NetObjectID.h"
#include "halvex/net/Internal_NetLimits.h"
#include "halvex/net/Internal_NetMessageTable.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "network/Network_Manager.h"
#include "network/Network_NetAddress.h"

namespace Network {
class Hvx_Session;
struct NetworkEvent;
}  // namespace Network

namespace Halvex {
namespace Internal {
struct Advertisement;
struct CreateGroupPayload;
struct DataPayload;
struct IdPair;
struct JoinRequestPayload;
struct PlayerRecord;
struct StreamRecord;
struct TextPayload;
}  // namespace Internal

class GameObject;
class Level;
class NetworkFile;


class HvxNet : public NetLink {
public:
  enum class MessageId : std::uint32_t {
    SessionAdvertisement = 0,
    JoinRequest = 1,
    JoinReply = 2,
    PlayerInfo = 3,
    PlayerLeft = 4,
    CreateGroup = 5,
    DestroyGroup = 6,
    AddNetObject = 7,
    RemoveNetObject = 8,
    SyncNetObject = 9,
    Text = 10,
    Data = 11,
    LevelName = 12,
    FullState = 13,
    KeyboardState = 14,
    MouseState = 15,
    FullStateRequest = 16,
    Ping = 17,
    PingReply = 18,
  };

  // Socket roles of a session.
  enum : std::int32_t {
    kBeaconRole = 0,
    kBroadcastListenerRole = 1,
    kServerStreamRole = 2,
    kClientStreamRole = 3,
    kServerDatagramRole = 4,
    kClientDatagramRole = 5,
  };

  // Join replies below 0.
  enum : std::int32_t { kJoinFull = -1, kJoinBadPassword = -2, kJoinIdTaken = -3, kJoinRefused = -4 };

  // Set in the group field of a client's text to one player: the rest is
  // the player's id, not a group's.
  static constexpr std::uint32_t kTextToPlayerMark = 0x80000000u;

  // How long a join waits for the server's reply before it gives up.
  static constexpr std::uint32_t kDefaultJoinTimeoutMs = 5000;

  HvxNet();
  ~HvxNet() override;
  HvxNet(const HvxNet&) = delete;
  HvxNet& operator=(const HvxNet&) = delete;

  // ---- Sessions -----------------------------------------------------------------------
  bool Start(bool asServer, NetMessageCallback callback, const Core::String& sessionName,
             const Core::String& password, std::uint32_t eventTimeBudget, std::uint32_t eventWaitTime,
             std::uint32_t updateRate, std::uint16_t broadcastPort, std::uint16_t listenPort);
  bool HostSession(const Core::String& playerName, std::uint32_t maxPlayers, std::uint32_t broadcastMode,
                   float broadcastPeriod);
  bool JoinNetworkGame(const Core::String& playerName, const Network::NetAddress& server,
                       const Core::String& password);
  bool NetworkShutdown();
  void ListenForBroadcasts();
  bool IsServer() const override { return isServer_ != 0; }
  bool IsNetworkGame() const override;
  bool IsRegistered() const;

  // The address a host listens on instead of the one the host name
  // resolves to (tests listen on loopback); a zero address clears it.
  void SetHostAddress(const Network::NetAddress& address) { hostAddressOverride_ = address; }
  void SetJoinTimeout(std::uint32_t ms) { joinTimeoutMs_ = ms; }
  // How long a host lets a connection stay without joining before it is the
  // first to give its slot to a newcomer, whatever it sends. Below it one
  // that has not joined still gives way when every slot is taken (see
  // Hvx_Session::SetKeepDeadline). A connection whose join has come holds
  // its slot, past the deadline too, until the host's next frame answers
  // it. 0: no deadline, and a newcomer finding every slot held by talking
  // connections is turned away.
  void SetJoinDeadline(std::uint32_t ms);
  // The devices whose state a client sends and a host's own player reads;
  // without them the current local keyboard and mouse.
  void SetLocalInput(Input::Keyboard* keyboard, Input::Mouse* mouse);
  Input::Keyboard* GetLocalKeyboard() const override;
  Input::Mouse* GetLocalMouse() const override;

  // ---- Per frame ------------------------------------------------------------------------
  void ResetRemoteKeyboards(float dt) override;
  void Update(float dt) override;

  // ---- Sending --------------------------------------------------------------------------
  bool Send(std::uint32_t messageId, const void* data, std::uint32_t size, HvxGroup* group, bool reliable);
  bool SendToPlayer(std::uint32_t messageId, const void* data, std::uint32_t size, HvxPlayer* player,
                    bool reliable);

  // ---- Players and groups ---------------------------------------------------------------
  void AddPlayer(HvxPlayer* player);
  bool DropPlayer(HvxPlayer* player);
  bool SendPlayerList(HvxPlayer* newcomer);
  void SendPing();
  void SendPingReply();
  void UpdatePingTime(std::uint32_t playerId, double nowMs);
  bool UpdateBroadcastPacket();

  HvxPlayer* QueryPlayerByID(std::uint32_t playerId) const override { return roster_.QueryPlayerByID(playerId); }
  HvxPlayer* QueryPlayer(const Core::String& name) const { return roster_.QueryPlayer(name); }
  HvxPlayer* QueryPlayerByAddress(const Network::NetAddress& address) const {
    return roster_.QueryPlayerByAddress(address);
  }
  HvxPlayer* QueryPlayerByConnection(std::uint64_t number) const { return roster_.QueryPlayerByConnection(number); }
  HvxPlayer* GetLocalPlayer() const override { return roster_.Local().Get(); }
  PlayerDevices QueryPlayerDevices(std::uint32_t playerId) const override;
  std::vector<HvxPlayer*> GetPlayers() const;
  HvxGroup* GetAllPlayers() const { return roster_.AllPlayers().Get(); }
  HvxGroup* QueryGroup(std::uint32_t id, HvxPlayer* owner = nullptr) const { return roster_.QueryGroup(id, owner); }
  HvxGroup* QueryGroup(const Core::String& name, HvxPlayer* owner = nullptr) const {
    return roster_.QueryGroup(name, owner);
  }
  std::size_t GetGroupCount() const { return roster_.Groups().size(); }
  bool CreateGroup(HvxGroup* group);
  bool DestroyGroup(HvxGroup* group);

  bool SendTextMessage(bool reliable, const Core::String& text, bool echo);
  bool SendTextMessage(bool reliable, const Core::String& text, HvxGroup* group, bool echo);
  bool SendTextMessageToPlayer(bool reliable, const Core::String& text, HvxPlayer* player, bool echo);

  void AgeOnlineSessions(float dt) { sessionList_.Age(dt); }
  void UpdateOnlineSession(const HvxBroadcast& record) { sessionList_.Update(record); }
  float GetBroadcastTimeOut() const { return sessionList_.GetTimeOut(); }

  // ---- Replicated objects ---------------------------------------------------------------
  // Every machine registers the same base objects under the same names; a
  // client builds its replicas as clones of them. A name is taken once.
  bool AddBaseNetObject(Core::SmartPtr<GameObject> object, const Core::String& baseName);
  void ClearBaseNetObjects() override;
  GameObject* FindBaseNetObject(const Core::String& baseName) const override;
  std::size_t GetBaseNetObjectCount() const { return replication_.GetBaseCount(); }
  // Server only: gives the object a new identity, announces it to every
  // player (message 7) and keeps it. False on a client, without a session
  // or local player, or for an object kept already.
  bool AddNetObject(Core::SmartPtr<GameObject> object, std::uint32_t layerIndex, HvxPlayer* owner) override;
  // Keeps an object without announcing it (a client's replicas).
  bool AddNetObjectLocal(Core::SmartPtr<GameObject> object);
  // Tells the others to remove the object (message 8). True only on a
  // server, which also forgets it; a client answers false and keeps it.
  bool RemoveNetObject(Core::SmartPtr<GameObject> object) override;
  bool RemoveNetObjectLocal(Core::SmartPtr<GameObject> object);
  // The kept object of that identity that is not destroyed, or null.
  GameObject* FindNetObject(std::uint32_t owner, std::uint32_t objectNumber) const;
  void RemoveNetObjectsControlledBy(HvxPlayer* player);
  // Takes every replica out of its layer and forgets them; sends nothing.
  void RemoveAllNetObjects();
  // Server: every kept object, with its layer, base name and full record
  // (message 13), to that player alone. Sent also when nothing is kept, so
  // that the client is synchronised and takes the objects added later.
  void SendFullState(HvxPlayer* player);
  // Client: asks the server for that (message 16, reliable). False on a
  // server or without a local player.
  bool RequestFullState() override;
  std::size_t GetNetObjectCount() const { return replication_.GetCount(); }
  GameObject* GetNetObject(std::size_t index) const { return replication_.Get(index); }

  // ---- Event routines (given to the session) --------------------------------------------
  static bool ServerDispatch(Network::NetworkEvent* event);
  static bool ClientDispatch(Network::NetworkEvent* event);

  // ---- Tests ----------------------------------------------------------------------------
  // Restarts the process-wide group, player and replicated-object counters
  // from 0 (the next of each is 1).
  static void ResetCountersForTesting();
  // Registers this object without a session, in the given role with a
  // local player, so that message handling can be driven directly (sends
  // fail, as there is no session). False when an object is registered.
  bool AttachForTesting(bool asServer, NetMessageCallback callback, std::uint32_t maxPlayers);
  // Makes this object the registered one in place of another attached
  // for testing (a server and a client in one process take turns); call
  // before AttachForTesting for the second of them. False while an object
  // with a started session is registered.
  bool TakeTurnForTesting();
  // The messages this object takes, one row each (by receiving side and id).
  static std::span<const Internal::NetMessageRule> MessageTable();
  // One received message, as the event routine of the registered object
  // would handle it.
  void HandleMessageForTesting(std::int32_t socketId, const Network::NetAddress& from, std::uint32_t messageId,
                               const std::uint8_t* payload, std::uint32_t size);
  // Messages of an id acted on, and messages dropped (failed a check, or
  // nothing to act on), since construction.
  std::uint64_t GetHandledMessages(MessageId id) const { return handledMessages_[static_cast<std::uint32_t>(id)]; }
  std::uint64_t GetDroppedMessages() const { return droppedMessages_; }
  // Messages the host did not relay because their sender was past its share.
  std::uint64_t GetRelayDropped() const { return relayShares_.GetDropped(); }
  const Network::NetAddress& GetServerAddress() const { return serverAddress_; }
  // The session under this object (null without one): its limits and counts.
  Network::Hvx_Session* GetSessionForTesting() const { return session_; }
  // Enters a replicated object as message 8 finds it.
  void AddNetObjectForTesting(GameObject* object);
  // The level replicas go into when no game runs (null: the game's).
  void SetLevelForTesting(Level* level);
  // Without a session (attached for testing), what would have been sent:
  // the message id, the payload, the player it went to (0: every player of
  // the group, or the server from a client) and whether it was reliable.
  struct SentMessage {
    std::uint32_t id = 0;
    std::vector<std::uint8_t> payload;
    std::uint32_t to = 0;
    bool reliable = false;
  };
  void KeepSentForTesting(bool keep) { keepSent_ = keep; }
  std::vector<SentMessage> TakeSentForTesting();

private:
  // Made before the view of it below.
  HvxSessionList sessionList_;

public:
  Core::String networkID;
  // The advertised sessions heard, oldest first.
  const std::vector<HvxBroadcast>& broadcasts;

private:
  bool IsActive() const;
  bool Notify(NetMessage* message);
  void EndClientConnection();
  void EndSession();
  // connection: the host's number of the connection to send on (0 for a
  // client's own stream).
  bool SendRaw(std::int32_t role, MessageId id, const std::vector<std::uint8_t>& data,
               const Network::NetAddress& to, std::uint64_t connection = 0);
  bool SendTextPayload(bool reliable, std::uint32_t groupField, const Core::String& text, HvxGroup* group,
                       HvxPlayer* player, bool echo);
  std::vector<std::uint8_t> BuildAdvertisement(std::uint32_t playerCount) const;
  void PeriodicTickClient();
  void PeriodicTickServer();
  bool TakeTick(float dt);
  void HandleEvent(Network::NetworkEvent& event, bool server);
  // Whether the sender's relay share covers size bytes to this many players.
  bool RelayShareCovers(std::uint32_t sender, std::uint32_t size, std::uint32_t recipients);
  // One received message through the table: its row, then who sent it and
  // on which socket, then its reader and handler.
  bool HandleMessage(std::int32_t role, const Network::NetAddress& from, std::uint64_t connection,
                     std::uint32_t messageId, const std::uint8_t* payload, std::uint32_t size);
  bool MayArrive(const Internal::NetMessageRule& rule, std::int32_t role, const Network::NetAddress& from) const;
  bool ReplyToJoin(const Internal::NetInbound& join, std::int32_t code);
  // The player a message came from: the one who joined on its connection,
  // or, for a datagram, the one of its address.
  HvxPlayer* PlayerOf(const Internal::NetInbound& message) const;
  // The handlers the table names (Halvex_HvxNetMessages.cpp): the server's,
  // then a client's.
  bool OnJoinRequest(const Internal::NetInbound& message, const Internal::JoinRequestPayload& request);
  bool OnCreateGroup(const Internal::NetInbound& message, const Internal::CreateGroupPayload& payload);
  bool OnDestroyGroup(const Internal::NetInbound& message, const Internal::IdPair& ids);
  bool OnPlayerRemovesNetObject(const Internal::NetInbound& message, const Internal::IdPair& ids);
  bool OnFullStateRequest(const Internal::NetInbound& message, const std::uint32_t& player);
  bool OnPlayerText(const Internal::NetInbound& message, const Internal::TextPayload& text);
  bool OnPlayerData(const Internal::NetInbound& message, const Internal::DataPayload& data);
  bool OnInputState(const Internal::NetInbound& message, const std::uint32_t& player);
  bool OnPingReply(const Internal::NetInbound& message, const std::uint32_t& player);
  bool OnAdvertisement(const Internal::NetInbound& message, const Internal::Advertisement& advertisement);
  bool OnJoinReply(const Internal::NetInbound& message, const std::int32_t& code);
  bool OnPlayerInfo(const Internal::NetInbound& message, const Internal::PlayerRecord& record);
  bool OnPlayerLeft(const Internal::NetInbound& message, const Internal::PlayerRecord& record);
  bool OnServerRemovesNetObject(const Internal::NetInbound& message, const Internal::IdPair& ids);
  bool OnAddNetObject(const Internal::NetInbound& message, const Internal::StreamRecord& record);
  bool OnSyncNetObject(const Internal::NetInbound& message, const Internal::StreamRecord& record);
  bool OnFullState(const Internal::NetInbound& message, const Internal::StreamRecord& record);
  bool OnServerText(const Internal::NetInbound& message, const Internal::TextPayload& text);
  bool OnServerData(const Internal::NetInbound& message, const Internal::DataPayload& data);
  bool OnLevelName(const Internal::NetInbound& message, const Core::String& name);
  bool OnPing(const Internal::NetInbound& message, const std::uint32_t& serverId);
  // Forgets the kept object the ids name and takes it out of its layer; a
  // server tells every player.
  bool RemoveKeptNetObject(const Internal::NetInbound& message, const Internal::IdPair& ids);
  bool HandleAddNetObject(const std::uint8_t* payload, std::uint32_t size);
  bool HandleSyncNetObject(const std::uint8_t* payload, std::uint32_t size);
  bool HandleFullState(const std::uint8_t* payload, std::uint32_t size);
  // One {layer index, base name, full record} entry of messages 7 and 13:
  // the replica is built, filed and kept, or nothing changes. Bad: the
  // stream cannot be read on past it. Skipped: the record was whole but
  // names no layer here, no identity or one already kept.
  enum class EntryResult { kAdded, kSkipped, kBad };
  EntryResult ReadObjectEntry(NetworkFile& file);
  void WriteObjectEntry(NetworkFile& file, GameObject* object, std::uint32_t layerIndex);
  void SendObjectSyncs();
  bool KeepSent(std::uint32_t id, const void* data, std::uint32_t size, std::uint32_t to, bool reliable);
  void FinishDeferredClose();
  void CountMessage(std::uint32_t messageId, bool handled);

  Network::Hvx_Network_Manager manager_;
  Network::Hvx_Session* session_ = nullptr;
  NetMessageCallback messageCallback_ = nullptr;
  std::uint32_t eventWaitTime_ = 0;
  std::uint32_t eventTimeBudget_ = 0;
  std::uint8_t isServer_ = 0;
  std::uint8_t isHosting_ = 0;
  std::uint8_t isConnected_ = 0;
  std::uint8_t attachedForTesting_ = 0;
  std::uint16_t broadcastPort_ = 0;
  std::uint16_t listenPort_ = 0;
  std::uint32_t broadcastMode_ = 0;
  float broadcastPeriod_ = 0.0f;
  std::uint32_t maxPlayers_ = 0;
  std::uint32_t updateRate_ = 1;
  float updatePeriod_ = 1.0f;
  float updateTimer_ = 0.0f;
  std::vector<std::uint8_t> packetBuffer_;
  HvxRoster roster_;
  Network::NetAddress serverAddress_;
  HvxReplication replication_;
  bool keepSent_ = false;
  std::vector<SentMessage> sent_;
  struct PingRecord {
    std::uint32_t playerId;
    double sentMs;
  };
  std::vector<PingRecord> pingRecords_;
  Network::NetAddress hostAddressOverride_;
  std::uint32_t joinTimeoutMs_ = kDefaultJoinTimeoutMs;
  std::uint32_t joinDeadlineMs_ = Internal::kJoinDeadlineMs;
  Input::Keyboard* localKeyboard_ = nullptr;
  Input::Mouse* localMouse_ = nullptr;
  bool awaitingJoinReply_ = false;
  Network::NetAddress joinServer_;
  // Hand-overs running now; a session shut down inside one is closed once
  // it has returned.
  int dispatching_ = 0;
  Network::Hvx_Session* pendingClose_ = nullptr;
  // Stream sockets this object closed itself, by role: their close reports
  // are not a lost session.
  int ownCloses_[6] = {0, 0, 0, 0, 0, 0};
  static constexpr std::uint32_t kMessageIdCount = 19;
  std::uint64_t handledMessages_[kMessageIdCount] = {};
  std::uint64_t droppedMessages_ = 0;
  Internal::RelayShares relayShares_;
};

}  // namespace Halvex
