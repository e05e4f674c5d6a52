/*
 * Runs one side of a network game on a single Network session, either the server that hosts
 * players or the client that joins one. Update drives it each frame: the session hands its queued
 * events to ServerDispatch or ClientDispatch, which find the object through the process-wide
 * registered pointer and pass them to HandleEvent and the message handlers. Those handlers change
 * the player list, the groups and the replicated objects, and tell the game through Notify. The
 * order is Start, then HostSession or JoinNetworkGame, then Update, then NetworkShutdown. A game
 * callback may shut the network down from inside a handler, so much of the code checks registered
 * and session_ again after a Notify or a Send.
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
#include "halvex/Internal_NetLimits.h"
#include "halvex/Internal_NetWire.h"
#include "network/Network_NetworkEvent.h"
#include "network/Network_Session.h"

namespace Halvex {

using Network::NetAddress;
using Network::NetworkEvent;
namespace Wire = Internal;

namespace {

// At most one network object is started in a process; the event routines
// act on it.
HvxNet* registered = nullptr;

// Handed out incremented, so that the first of each is 1.
std::uint32_t groupCounter = 0;
// Shared by every session in the process and not reset by NetworkShutdown, so a second hosted
// session goes on counting. If the first one handed out 1, 2 and 3, the next host becomes player
// 4.
std::uint32_t playerCounter = 0;
// Numbers the objects a server announces. A replica is identified by the pair of owner id and this
// number, and the number alone is already unique among the objects this process has announced.
std::uint32_t netObjectCounter = 0;

// How long the session's own synchronous reads wait (its default).
constexpr std::uint32_t kReceiveTimeoutMs = 10000;

// An address with neither host nor port counts as not set. HostSession uses this to tell whether
// hostAddressOverride_ was given.
bool IsZero(const NetAddress& address) { return address.GetIPv4() == 0 && address.GetPort() == 0; }

std::uint32_t Id(HvxNet::MessageId id) { return static_cast<std::uint32_t>(id); }

}  // namespace

// ---- HvxPlayer ---------------------------------------------------------------------------

HvxPlayer::HvxPlayer() = default;

HvxPlayer::HvxPlayer(const Core::String& name, bool local, bool host, const NetAddress& address)
    : name_(name), isLocal_(local ? 1 : 0), isHost_(host ? 1 : 0), address_(address) {}

HvxPlayer::~HvxPlayer() = default;

// The hosting player reads the real keyboard of this machine; other players read a remote one that
// is filled from received KeyboardState messages. The result is null for a player who has not been
// through GiveRemoteDevices, so callers test it.
Input::Keyboard* HvxPlayer::GetKeyboard() const {
  if (IsLocal() && IsHost()) return registered ? registered->GetLocalKeyboard() : Input::Keyboard::GetCurrent();
  return keyboard_.Get();
}

Input::Mouse* HvxPlayer::GetMouse() const {
  if (IsLocal() && IsHost()) return registered ? registered->GetLocalMouse() : Input::Mouse::GetCurrent();
  return mouse_.Get();
}

// Creates the devices once and keeps existing ones, so a repeated call does not discard input
// state already received.
void HvxPlayer::GiveRemoteDevices() {
  if (!keyboard_) keyboard_ = Input::Keyboard::CreateRemote();
  if (!mouse_) mouse_ = Input::Mouse::CreateRemote();
}

// The fixed part, the bytes of the name and one more byte: the name "abc" gives
// kPlayerRecordFixedSize + 4.
std::uint32_t HvxPlayer::GetRecordSize() const {
  return Wire::kPlayerRecordFixedSize + static_cast<std::uint32_t>(name_.size()) + 1;
}

// The same record serves the join request, PlayerInfo and PlayerLeft. The id is written as it
// stands now, so a joining client sends the one it had before the server assigned it another.
void HvxPlayer::WriteRecord(std::vector<std::uint8_t>& out) const {
  Wire::WritePlayerRecord(out, id_, IsHost(), address_, name_);
}

// ---- HvxGroup ----------------------------------------------------------------------------

HvxGroup::HvxGroup(const Core::String& name, HvxPlayer* owner) : name_(name), id_(++groupCounter), owner_(owner) {}

HvxGroup::~HvxGroup() = default;

// Keeps the players in ascending id order. The order is restored on adding and removing but not
// when a player's id changes, so a player whose id is set later has to be taken out and added
// again, as JoinNetworkGame does.
void HvxGroup::Sort() {
  std::stable_sort(players_.begin(), players_.end(),
                   [](const Core::SmartPtr<HvxPlayer>& a, const Core::SmartPtr<HvxPlayer>& b) {
                     return a->GetID() < b->GetID();
                   });
}

// Refuses null and a player whose id is already in the group. The test compares ids, not pointers,
// so two objects with the same id cannot both be members. Here and in the removals, count_ moves
// together with players_ and must stay equal to its size.
bool HvxGroup::AddPlayer(HvxPlayer* player) {
  if (!player || ContainsPlayer(player)) return false;
  players_.emplace_back(player);
  ++count_;
  Sort();
  return true;
}

// Removes the first player with this name. Names are not checked for uniqueness here, so with two
// players of one name the one with the lower id goes.
bool HvxGroup::RemovePlayer(const Core::String& name) {
  for (auto it = players_.begin(); it != players_.end(); ++it) {
    if ((*it)->GetName() != name) continue;
    players_.erase(it);
    --count_;
    Sort();
    return true;
  }
  return false;
}

// Compares the id each player holds at this moment, so a player whose id was changed after being
// added is found under the new one.
bool HvxGroup::RemovePlayer(std::uint32_t id) {
  for (auto it = players_.begin(); it != players_.end(); ++it) {
    if ((*it)->GetID() != id) continue;
    players_.erase(it);
    --count_;
    Sort();
    return true;
  }
  return false;
}

HvxPlayer* HvxGroup::QueryPlayer(const Core::String& name) const {
  for (const auto& player : players_)
    if (player->GetName() == name) return player.Get();
  return nullptr;
}

HvxPlayer* HvxGroup::QueryPlayer(std::uint32_t id) const {
  for (const auto& player : players_)
    if (player->GetID() == id) return player.Get();
  return nullptr;
}

// Membership goes by id: a different object with the same id counts as contained.
bool HvxGroup::ContainsPlayer(const HvxPlayer* player) const { return player && QueryPlayer(player->GetID()); }

// Returns a copy of the list, so callers can loop over it while a send or a callback changes the
// group. The pointers are plain and do not keep the players alive.
std::vector<HvxPlayer*> HvxGroup::GetPlayers() const {
  std::vector<HvxPlayer*> result;
  result.reserve(players_.size());
  for (const auto& player : players_) result.push_back(player.Get());
  return result;
}

void HvxGroup::Clear() {
  players_.clear();
  count_ = 0;
}

NetObjectID::NetObjectID(std::uint32_t ownerPlayerId, std::uint32_t objectNumber)
    : ownerPlayerId_(ownerPlayerId), objectNumber_(objectNumber) {}
NetObjectID::~NetObjectID() = default;

HvxComponentManager::HvxComponentManager() = default;
HvxComponentManager::~HvxComponentManager() = default;

NetMessage::~NetMessage() = default;

// ---- Construction ------------------------------------------------------------------------

HvxNet::HvxNet() {
  // Winsock has to be running before the manager can create a session. The all-players group is
  // built here, before this object can make any other group, and stays the first entry of groups_
  // for as long as the object lives.
  manager_.StartWinsock();
  allPlayers_ = HVX_NEW HvxGroup("All_Players", nullptr);
  groups_.push_back(allPlayers_);
}

// NetworkShutdown may only park its session in pendingClose_ when an event hand-over is still
// running, so that one is closed here explicitly. The sessions go before the groups, so no session
// is left when the member lists are released.
HvxNet::~HvxNet() {
  if (registered == this) NetworkShutdown();
  if (pendingClose_) manager_.CloseSession(pendingClose_);
  pendingClose_ = nullptr;
  manager_.CloseAllSessions();
  groups_.clear();
}

void HvxNet::ResetCountersForTesting() {
  groupCounter = 0;
  playerCounter = 0;
  netObjectCounter = 0;
}

bool HvxNet::IsRegistered() const { return registered == this; }

// True once the session is in play, not merely started: a server must be hosting and a client must
// have been accepted. IsActive is the weaker test and holds from Start onward.
bool HvxNet::IsNetworkGame() const {
  if (!session_ && !attachedForTesting_) return false;
  return isServer_ ? isHosting_ != 0 : isConnected_ != 0;
}

bool HvxNet::IsActive() const { return registered == this && (session_ || attachedForTesting_); }

// Keeps plain pointers that this object does not own, so the devices must outlive their use here.
// Passing null returns to the current system device.
void HvxNet::SetLocalInput(Input::Keyboard* keyboard, Input::Mouse* mouse) {
  localKeyboard_ = keyboard;
  localMouse_ = mouse;
}

Input::Keyboard* HvxNet::GetLocalKeyboard() const {
  return localKeyboard_ ? localKeyboard_ : Input::Keyboard::GetCurrent();
}

Input::Mouse* HvxNet::GetLocalMouse() const { return localMouse_ ? localMouse_ : Input::Mouse::GetCurrent(); }

// Takes charge of the message: the holder keeps it for the length of the callback and then lets
// go, so callers can pass a fresh object. The return value matters only for a join request. The
// callback may call NetworkShutdown, so callers that go on working check registered afterwards.
bool HvxNet::Notify(NetMessage* message) {
  Core::SmartPtr<NetMessage> hold(message);
  // Without a game to ask, a joining player is admitted.
  return messageCallback_ ? messageCallback_(message) : true;
}

// ---- Sessions ----------------------------------------------------------------------------

bool HvxNet::Start(bool asServer, NetMessageCallback callback, const Core::String& sessionName,
                   const Core::String& password, std::uint32_t eventTimeBudget, std::uint32_t eventWaitTime,
                   std::uint32_t updateRate, std::uint16_t broadcastPort, std::uint16_t listenPort) {
  // One network object per process. It registers before the session is created, because the
  // dispatch routines are plain functions that find their object through this pointer. Each
  // failure below clears it again so that a later Start can succeed.
  if (registered) return false;
  registered = this;
  if (asServer) {
    session_ = manager_.CreateSession(sessionName.c_str(), password.c_str(), !password.empty(), &ServerDispatch, 0,
                                      false, 0, 1, 1);
    if (!session_) {
      registered = nullptr;
      return false;
    }
    messageCallback_ = callback;
    eventWaitTime_ = eventWaitTime;
    eventTimeBudget_ = eventTimeBudget;
    isServer_ = 1;
    broadcastPort_ = broadcastPort;
    listenPort_ = listenPort;
  } else {
    session_ = manager_.CreateSession(sessionName.c_str(), "", false, &ClientDispatch, 0, false, 0, 1, 1);
    if (!session_) {
      registered = nullptr;
      return false;
    }
    messageCallback_ = callback;
    broadcastPort_ = broadcastPort;
    listenPort_ = listenPort;
    // A client listens for advertisements from the start, which fills the list of sessions before
    // any join. If listening fails the session is closed at once and Start reports failure.
    if (!session_->ListenForBroadcasts(broadcastPort_)) {
      manager_.CloseSession(session_);
      session_ = nullptr;
      registered = nullptr;
      return false;
    }
    eventTimeBudget_ = eventTimeBudget;
    isServer_ = 0;
    eventWaitTime_ = eventWaitTime;
  }
  // A rate of 0 would divide by zero and is raised to 1. A rate of 20 gives a period of 0.05
  // seconds.
  updateRate_ = updateRate == 0 ? 1 : updateRate;
  updatePeriod_ = 1.0f / static_cast<float>(updateRate_);
  updateTimer_ = 0.0f;
  return true;
}

// Describes the session as it stands: address, player limit, player count, password flag and
// names. The count is a parameter because HostSession calls this before the local player has been
// added and passes 1 for it.
std::vector<std::uint8_t> HvxNet::BuildAdvertisement(std::uint32_t playerCount) const {
  Wire::Advertisement advertisement;
  advertisement.address = serverAddress_;
  advertisement.maxPlayers = maxPlayers_;
  advertisement.players = playerCount;
  advertisement.hasPassword = session_ && session_->HasPassword() ? 1 : 0;
  advertisement.sessionName = session_ ? session_->GetName() : Core::String();
  advertisement.networkID = networkID;
  std::vector<std::uint8_t> out;
  Wire::WriteAdvertisement(out, advertisement);
  return out;
}

bool HvxNet::HostSession(const Core::String& playerName, std::uint32_t maxPlayers, std::uint32_t broadcastMode,
                         float broadcastPeriod) {
  if (registered != this || !session_ || !isServer_ || isHosting_) return false;
  // The session's own choice of local address is used unless an override was set. Either way the
  // port is replaced by listenPort_, so a port in the override has no effect.
  NetAddress listenAt = IsZero(hostAddressOverride_) ? session_->GetLocalHostAddress() : hostAddressOverride_;
  listenAt.SetPort(listenPort_);
  if (!session_->Host(listenAt, maxPlayers)) return false;
  maxPlayers_ = maxPlayers;
  // The address is read back from the listening socket, and the datagram socket is opened on the
  // same one. Clients compare the sender of both stream and datagram traffic with a single
  // serverAddress_, so the two sockets have to share it.
  session_->GetLocalAddress(kServerStreamRole, serverAddress_);
  serverAddress_.SetHostFromAddress();
  if (!session_->OpenSocket(kServerDatagramRole, Network::SocketDatagram, serverAddress_, Network::PollRead,
                            Network::OptNonBlocking)) {
    // Closing the listener is reported later as a SocketClosed event. Counting the close
    // beforehand lets HandleEvent recognise it as this object's own and not as a lost session.
    ++ownCloses_[kServerStreamRole];
    session_->StopHosting(true);
    return false;
  }
  broadcastPeriod_ = broadcastPeriod;
  broadcastMode_ = broadcastMode;
  const std::vector<std::uint8_t> advertisement = BuildAdvertisement(1);
  // A period below a millisecond would make the beacon spin.
  const double periodMs = std::floor(static_cast<double>(broadcastPeriod_) * 1000.0);
  // Whole milliseconds between 1 and 3600000, which is one hour. A period of 0.25 seconds gives
  // 250, and 0.0004 seconds is floored to 0 and raised to 1. Clamping the double before the cast
  // also keeps a negative or huge value from being converted out of range.
  const auto period = static_cast<std::uint32_t>(std::clamp(periodMs, 1.0, 3600000.0));
  if (!session_->StartBroadcast(broadcastPort_, broadcastMode_, period, Id(MessageId::SessionAdvertisement),
                                advertisement.data(), static_cast<std::uint32_t>(advertisement.size()), 0)) {
    session_->CloseSocket(kServerDatagramRole, true);
    ++ownCloses_[kServerStreamRole];
    session_->StopHosting(true);
    return false;
  }
  Notify(HVX_NEW NetSessionMessage(kNetSessionHosted, serverAddress_));
  // The callback may have shut the network down. The sockets are then already gone and nothing
  // more may be set up.
  if (registered != this) return false;
  isHosting_ = 1;
  Core::SmartPtr<HvxPlayer> local = HVX_NEW HvxPlayer(playerName, true, true, serverAddress_);
  // The id must be set before the player is added, since the group sorts and detects duplicates by
  // id. isHosting_ is already set, so AddPlayer takes its server branch; its send reaches nobody
  // because the list is still empty.
  local->SetID(++playerCounter);
  localPlayer_ = local;
  AddPlayer(local.Get());
  return true;
}

bool HvxNet::JoinNetworkGame(const Core::String& playerName, const NetAddress& server, const Core::String& password) {
  // Also refused while another join is waiting, so a callback that runs inside the wait below
  // cannot start a second one.
  if (registered != this || !session_ || isServer_ || isConnected_ || awaitingJoinReply_) return false;
  // A blocking socket that the select thread does not read: the reply is
  // read here, on this thread.
  if (!session_->OpenSocket(kClientStreamRole, Network::SocketStream, NetAddress(), 0, 0)) return false;
  // Counts the close before asking for it, so the SocketClosed event that follows is not taken for
  // a lost connection.
  auto closeStream = [this] {
    ++ownCloses_[kClientStreamRole];
    session_->CloseSocket(kClientStreamRole, true);
  };
  if (!session_->Connect(kClientStreamRole, server)) {
    closeStream();
    return false;
  }
  // The datagram socket is opened on the local address the stream got when it connected. The
  // server finds a sender by address and must see the same one for both kinds of traffic, or it
  // would drop this client's datagrams as coming from nobody.
  NetAddress local;
  session_->GetLocalAddress(kClientStreamRole, local);
  local.SetHostFromAddress();
  if (!session_->OpenSocket(kClientDatagramRole, Network::SocketDatagram, local, Network::PollRead,
                            Network::OptNonBlocking)) {
    closeStream();
    return false;
  }
  Core::SmartPtr<HvxPlayer> player = HVX_NEW HvxPlayer(playerName, true, false, local);
  // The player is added before the server has given it an id, because its record goes into the
  // join request. Its place in the sorted list is corrected after the reply.
  localPlayer_ = player;
  AddPlayer(player.Get());

  std::vector<std::uint8_t> request;
  Wire::PutText(request, password);
  player->WriteRecord(request);
  // Sent with SendRaw because Send refuses a client that is not connected yet. The check comes
  // first because AddPlayer notified the game, which may have shut the network down.
  bool sent = registered == this && session_ && SendRaw(kClientStreamRole, MessageId::JoinRequest, request, server);

  // The reply is awaited for a bounded time: a server that never answers
  // must not hold the main thread.
  awaitingJoinReply_ = true;
  joinServer_ = server;
  const double deadline = Core::GetMonotonicTime() + joinTimeoutMs_;
  // Each round reads from the stream and dispatches what arrived. The wait ends when
  // HandleClientMessage accepts a JoinReply, when the deadline passes, when a read fails, or when
  // a callback shuts the network down.
  while (sent && awaitingJoinReply_ && registered == this && session_) {
    const double left = deadline - Core::GetMonotonicTime();
    if (left <= 0.0) break;
    // Each read gets just the time that is left, so several short reads together cannot exceed the
    // deadline. Rounding up keeps a remainder such as 0.4 ms from becoming a timeout of 0.
    session_->SetReceiveTimeout(static_cast<std::uint32_t>(std::ceil(left)));
    Network::NetworkEventList events;
    if (!session_->ReceiveNow(kClientStreamRole, events)) {
      Network::FreeEventList(events);
      break;
    }
    // While dispatching_ is above zero a NetworkShutdown from a callback only parks the session,
    // because the session must not be closed under the events being dispatched.
    // FinishDeferredClose below carries out the close.
    ++dispatching_;
    Network::DispatchEventList(events);
    --dispatching_;
    Network::FreeEventList(events);
  }
  awaitingJoinReply_ = false;
  if (session_) session_->SetReceiveTimeout(kReceiveTimeoutMs);
  FinishDeferredClose();

  if (registered == this && session_ && isConnected_) {
    // The reply has been read, so the stream now goes over to polling, and its later messages
    // arrive through DeliverEvents in Update like those of the other sockets.
    session_->SetEventFlags(kClientStreamRole, Network::PollRead);
    // The local player's id has changed since it was added.
    allPlayers_->RemovePlayer(player->GetID());
    allPlayers_->AddPlayer(player.Get());
    serverAddress_ = server;
    Notify(HVX_NEW NetSessionMessage(kNetSessionJoined, serverAddress_));
    return registered == this;
  }
  // Not accepted, timed out or shut down: the provisional player is taken out again. The sockets
  // are closed only while the session is still this object's, since a shutdown has already dealt
  // with them. The session itself stays, so another join can be tried.
  allPlayers_->RemovePlayer(player->GetID());
  if (localPlayer_ == player) localPlayer_.Reset();
  if (registered == this && session_) {
    closeStream();
    session_->CloseSocket(kClientDatagramRole, true);
  }
  return false;
}

void HvxNet::ListenForBroadcasts() {
  if (registered == this && session_) session_->ListenForBroadcasts(broadcastPort_);
}

void HvxNet::EndSession() {
  // A later session starts with nobody: the players of this one would count
  // toward its maximum and receive its traffic.
  allPlayers_->Clear();
  groups_.clear();
  groups_.push_back(allPlayers_);
  localPlayer_.Reset();
  pingRecords_.clear();
}

// Ends everything for this object, and may be called from inside a game callback. The order
// matters: registered is cleared before the close so that the dispatch routines only free the
// packets of the reports, and the session is parked when a hand-over is running. Returns false
// when this object is not the registered one.
bool HvxNet::NetworkShutdown() {
  if (registered != this) return false;
  baseNetObjects_.clear();
  netObjects_.clear();
  // The close reports every socket as closed; this object has ended the
  // session itself and does not answer those reports.
  registered = nullptr;
  if (session_) {
    if (dispatching_ > 0)
      pendingClose_ = session_;  // closed once the hand-over running now has returned
    else
      manager_.CloseSession(session_);
  }
  session_ = nullptr;
  isHosting_ = 0;
  isConnected_ = 0;
  awaitingJoinReply_ = false;
  attachedForTesting_ = 0;
  // Reports of closes that were still expected will not reach this object any more. A count left
  // over would make the next session ignore a real loss of connection.
  ownCloses_[kServerStreamRole] = 0;
  ownCloses_[kClientStreamRole] = 0;
  EndSession();
  return true;
}

// Does nothing until the outermost hand-over has returned, because hand-overs can nest, as when a
// callback joins a game. The pointer is cleared before the close so that the same session cannot
// be closed twice.
void HvxNet::FinishDeferredClose() {
  if (dispatching_ > 0 || !pendingClose_) return;
  Network::Hvx_Session* closing = pendingClose_;
  pendingClose_ = nullptr;
  manager_.CloseSession(closing);
}

// ---- Per frame ---------------------------------------------------------------------------

void HvxNet::ResetRemoteKeyboards(float) {
  // A client sends its keyboard state only while a key is down, so a release reaches the server as
  // silence. Without this reset the last keys received would stay pressed. The server's own player
  // is passed over because GetKeyboard gives it the real keyboard.
  for (HvxPlayer* player : allPlayers_->GetPlayers()) {
    if (isServer_ && player->IsLocal()) continue;
    if (Input::Keyboard* keyboard = player->GetKeyboard()) keyboard->Reset();
  }
}

// Says whether a periodic tick is due and takes its time off the timer. Backlog is cut to the
// length of the current frame. With a period of 0.05, a frame of 0.2 ticks and leaves 0.15; the
// next, of 0.02, makes 0.17, ticks, and the remaining 0.12 is cut to 0.02. One long frame
// therefore does not cause a long run of extra ticks.
bool HvxNet::TakeTick(float dt) {
  if (updateTimer_ < updatePeriod_) return false;
  updateTimer_ -= updatePeriod_;
  // One tick per frame, however long the frame was.
  if (dt < updateTimer_) updateTimer_ = dt;
  return true;
}

// One frame of network work. A server handles received events before its tick, so the state it
// sends out already includes them; a client sends its input first and then handles what has
// arrived. Either step may end the session, which is why registered and session_ are tested
// between them.
void HvxNet::Update(float dt) {
  if (registered == this && !session_ && attachedForTesting_) {
    // No session to hand events over: only the periodic traffic runs.
    updateTimer_ += dt;
    if (TakeTick(dt)) isServer_ ? PeriodicTickServer() : PeriodicTickClient();
    return;
  }
  if (registered != this || !session_) return;
  updateTimer_ += dt;
  AgeOnlineSessions(dt);
  std::uint32_t delivered = 0;
  std::uint32_t waiting = 0;
  if (isServer_) {
    SendPing();
    UpdateBroadcastPacket();
    ++dispatching_;
    session_->DeliverEvents(eventTimeBudget_, eventWaitTime_, delivered, waiting);
    --dispatching_;
    FinishDeferredClose();
    if (registered == this && session_ && TakeTick(dt)) PeriodicTickServer();
  } else {
    if (TakeTick(dt)) PeriodicTickClient();
    if (registered != this || !session_) return;
    ++dispatching_;
    session_->DeliverEvents(eventTimeBudget_, eventWaitTime_, delivered, waiting);
    --dispatching_;
    FinishDeferredClose();
  }
}

// Sends the level name and the object states to the clients. The name goes out unreliably on each
// tick: a lost datagram is made good by the next one, and a player who joined late learns the
// level the same way. That send may end the session, hence the second test.
void HvxNet::PeriodicTickServer() {
  if (!isHosting_) return;
  if (Level* level = CurrentLevel()) {
    std::vector<std::uint8_t> payload;
    Wire::PutText(payload, level->GetName());
    Send(Id(MessageId::LevelName), payload.data(), static_cast<std::uint32_t>(payload.size()), nullptr, false);
  }
  if (registered == this && isHosting_) SendObjectSyncs();
}

// Sends this player's input to the server, each message being the player id followed by the raw
// device state. The server rejects a message whose id is not that of the sending connection, so
// nothing useful can be sent before the join has set the id.
void HvxNet::PeriodicTickClient() {
  if (!localPlayer_ || !isConnected_) return;
  const std::uint32_t id = localPlayer_->GetID();
  if (Input::Keyboard* keyboard = GetLocalKeyboard()) {
    const void* state = nullptr;
    std::uint32_t size = 0;
    keyboard->GetNetworkState(state, size);
    // Nothing is sent while no key is down; ResetRemoteKeyboards is what clears the keys on the
    // receiving side. The mouse state below has no such condition and goes out on each tick.
    if (keyboard->AnyKey() && state && size > 0) {
      packetBuffer_.clear();
      Wire::PutU32(packetBuffer_, id);
      const auto* bytes = static_cast<const std::uint8_t*>(state);
      packetBuffer_.insert(packetBuffer_.end(), bytes, bytes + size);
      Send(Id(MessageId::KeyboardState), packetBuffer_.data(), static_cast<std::uint32_t>(packetBuffer_.size()),
           nullptr, false);
    }
  }
  if (Input::Mouse* mouse = GetLocalMouse()) {
    const void* state = nullptr;
    std::uint32_t size = 0;
    mouse->GetNetworkState(state, size);
    if (state && size > 0) {
      packetBuffer_.clear();
      Wire::PutU32(packetBuffer_, id);
      const auto* bytes = static_cast<const std::uint8_t*>(state);
      packetBuffer_.insert(packetBuffer_.end(), bytes, bytes + size);
      Send(Id(MessageId::MouseState), packetBuffer_.data(), static_cast<std::uint32_t>(packetBuffer_.size()),
           nullptr, false);
    }
  }
}

// ---- Sending -----------------------------------------------------------------------------

bool HvxNet::SendRaw(std::int32_t role, MessageId id, const std::vector<std::uint8_t>& data, const NetAddress& to) {
  // Unlike Send, this does not ask whether the client is connected or the server is hosting, and
  // it takes the address directly. The join exchange needs that: the request leaves before the
  // client is connected, and the reply goes to a peer that is not a player yet.
  if (!session_) return false;
  return session_->Send(role, Id(id), data.data(), static_cast<std::uint32_t>(data.size()), to);
}

// Stands in for a socket when the object was attached without a session: the message is copied and
// kept for TakeSentForTesting. An address of 0 marks a message from a client to its server. The
// result is true so that callers can return it directly.
bool HvxNet::KeepSent(std::uint32_t id, const void* data, std::uint32_t size, std::uint32_t to, bool reliable) {
  SentMessage message;
  message.id = id;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  if (bytes && size) message.payload.assign(bytes, bytes + size);
  message.to = to;
  message.reliable = reliable;
  sent_.push_back(std::move(message));
  return true;
}

std::vector<HvxNet::SentMessage> HvxNet::TakeSentForTesting() {
  std::vector<SentMessage> out;
  out.swap(sent_);
  return out;
}

// A server sends to the members of the group, or to everyone when it is null, leaving out its own
// local player. A client has one destination, its server, so there the group is ignored and any
// addressing has to be inside the message. Reliable traffic uses the stream and the rest uses
// datagrams.
bool HvxNet::Send(std::uint32_t messageId, const void* data, std::uint32_t size, HvxGroup* group, bool reliable) {
  if (registered == this && !session_ && attachedForTesting_ && keepSent_) {
    if (!isServer_) return isConnected_ && KeepSent(messageId, data, size, 0, reliable);
    if (!isHosting_) return false;
    for (HvxPlayer* player : (group ? group : allPlayers_.Get())->GetPlayers())
      if (!player->IsLocal()) KeepSent(messageId, data, size, player->GetID(), reliable);
    return true;
  }
  if (registered != this || !session_) return false;
  if (!isServer_) {
    if (!isConnected_) return false;
    return session_->Send(reliable ? kClientStreamRole : kClientDatagramRole, messageId, data, size, serverAddress_);
  }
  if (!isHosting_) return false;
  // One failing recipient does not stop the loop: the others still get the message and the result
  // is false. With no remote member the result is true.
  bool all = true;
  for (HvxPlayer* player : (group ? group : allPlayers_.Get())->GetPlayers()) {
    if (player->IsLocal()) continue;
    if (!session_->Send(reliable ? kServerStreamRole : kServerDatagramRole, messageId, data, size,
                        player->GetAddress()))
      all = false;
  }
  return all;
}

// A client can reach nobody but its server, so it ignores the player, which may then be null. A
// server needs a player to know where to send.
bool HvxNet::SendToPlayer(std::uint32_t messageId, const void* data, std::uint32_t size, HvxPlayer* player,
                          bool reliable) {
  if (registered == this && !session_ && attachedForTesting_ && keepSent_) {
    if (isServer_) return isHosting_ && player && KeepSent(messageId, data, size, player->GetID(), reliable);
    return isConnected_ && KeepSent(messageId, data, size, 0, reliable);
  }
  if (registered != this || !session_) return false;
  if (isServer_) {
    if (!isHosting_ || !player) return false;
    return session_->Send(reliable ? kServerStreamRole : kServerDatagramRole, messageId, data, size,
                          player->GetAddress());
  }
  if (!isConnected_) return false;
  return session_->Send(reliable ? kClientStreamRole : kClientDatagramRole, messageId, data, size, serverAddress_);
}

// ---- Players -----------------------------------------------------------------------------

void HvxNet::AddPlayer(HvxPlayer* player) {
  // Enters a player into the session and tells the game. On a hosting server the announcement goes
  // out before the player is listed, so it reaches the players already there and not the new one,
  // which gets the full list from SendPlayerList.
  if (registered != this || !player) return;
  Core::SmartPtr<HvxPlayer> hold(player);
  if (isServer_ && isHosting_) {
    player->GiveRemoteDevices();
    std::vector<std::uint8_t> record;
    player->WriteRecord(record);
    Send(Id(MessageId::PlayerInfo), record.data(), static_cast<std::uint32_t>(record.size()), nullptr, true);
  } else if (!isServer_ && player->IsHost() && session_) {
    NetAddress peer;
    // A client replaces the address in the host's record with the one its stream is really
    // connected to, since the host may know itself under a different address from the one this
    // client reached it at.
    if (session_->GetPeerAddress(kClientStreamRole, peer)) player->SetAddress(peer);
  }
  allPlayers_->AddPlayer(player);
  Notify(HVX_NEW NetPlayerMessage(kNetPlayerAdded, player));
}

// Ends the client's side of a session. isConnected_ is cleared first, so sends from the callback
// are refused and a second pass through DropPlayer does not come here again. The session object
// itself stays and can be used for another join.
void HvxNet::EndClientConnection() {
  isConnected_ = 0;
  if (session_) {
    ++ownCloses_[kClientStreamRole];
    // The own close is counted before the call, since the report may arrive while it runs. If the
    // close fails, the count is taken back; otherwise it would swallow a later, real loss.
    if (!session_->CloseSocket(kClientStreamRole, false)) --ownCloses_[kClientStreamRole];
    session_->CloseSocket(kClientDatagramRole, false);
  }
  Notify(HVX_NEW NetSessionMessage(kNetSessionLost, serverAddress_));
  EndSession();
}

// Takes a player out, and ends the whole session when it was the local player of a client or the
// host. Both flags are read beforehand, since the callback may change things. True means the
// player was dealt with, even when the callback shut the network down.
bool HvxNet::DropPlayer(HvxPlayer* player) {
  if (registered != this || !player) return false;
  Core::SmartPtr<HvxPlayer> hold(player);
  const bool local = player->IsLocal();
  const bool host = player->IsHost();
  Notify(HVX_NEW NetPlayerMessage(kNetPlayerRemoved, player));
  if (registered != this) return true;
  // The player leaves the list before PlayerLeft is sent, so the message goes to those who remain
  // and not to the one whose connection may already be gone. Its groups and its relay share are
  // dropped as well, so nothing refers to the old id afterwards.
  allPlayers_->RemovePlayer(player->GetID());
  Internal::ForgetLeavingPlayer(groups_, player);
  relayShares_.Forget(player->GetID());
  if (isHosting_) {
    std::vector<std::uint8_t> record;
    player->WriteRecord(record);
    Send(Id(MessageId::PlayerLeft), record.data(), static_cast<std::uint32_t>(record.size()), nullptr, true);
  }
  if (local) {
    // On a client this already ends the session and clears isConnected_, so the host branch below
    // does not run a second time for the same player.
    if (isConnected_) EndClientConnection();
    localPlayer_.Reset();
  }
  if (host) {
    if (isConnected_) {
      EndClientConnection();
    } else if (isHosting_) {
      // Cleared before the game is told, so that nothing more is sent in a session that has ended.
      // The listener is closed last, and only if the callback has left this object registered with
      // its session.
      isHosting_ = 0;
      if (session_) {
        session_->CloseSocket(kServerDatagramRole, false);
        // The beacon must not go on advertising a session that has ended.
        session_->CloseSocket(kBeaconRole, false);
      }
      Notify(HVX_NEW NetSessionMessage(kNetSessionLost, serverAddress_));
      EndSession();
      if (registered == this && session_) {
        ++ownCloses_[kServerStreamRole];
        if (!session_->StopHosting(false)) --ownCloses_[kServerStreamRole];
      }
    }
  }
  return true;
}

// Gives a newcomer one PlayerInfo message per player present, the host included. It is called
// before the newcomer is added, so its own record is not among them.
bool HvxNet::SendPlayerList(HvxPlayer* newcomer) {
  if (!newcomer) return false;
  bool all = true;
  for (HvxPlayer* player : allPlayers_->GetPlayers()) {
    std::vector<std::uint8_t> record;
    player->WriteRecord(record);
    if (!SendToPlayer(Id(MessageId::PlayerInfo), record.data(), static_cast<std::uint32_t>(record.size()), newcomer,
                      true))
      all = false;
  }
  return all;
}

// Starts a fresh set of records and sends an unreliable ping to each remote player, noting the
// time of sending. UpdatePingTime looks the records up by player id.
void HvxNet::SendPing() {
  pingRecords_.clear();
  if (!localPlayer_ || !isHosting_) return;
  packetBuffer_.clear();
  Wire::PutU32(packetBuffer_, localPlayer_->GetID());
  for (HvxPlayer* player : allPlayers_->GetPlayers()) {
    if (player->IsLocal()) continue;
    pingRecords_.push_back({player->GetID(), Core::GetTime()});
    SendToPlayer(Id(MessageId::Ping), packetBuffer_.data(), static_cast<std::uint32_t>(packetBuffer_.size()), player,
                 false);
  }
}

// The player is null because a client's SendToPlayer goes to the server whatever is passed. The id
// in the message lets the server match the reply with the connection it came from.
void HvxNet::SendPingReply() {
  if (!localPlayer_) return;
  packetBuffer_.clear();
  Wire::PutU32(packetBuffer_, localPlayer_->GetID());
  SendToPlayer(Id(MessageId::PingReply), packetBuffer_.data(), static_cast<std::uint32_t>(packetBuffer_.size()),
               nullptr, false);
}

// The round trip is the time of the reply less the time of sending: sent at 1000 and answered at
// 1035 gives 35 ms. A player without a record gets 0, and an unknown id is ignored.
void HvxNet::UpdatePingTime(std::uint32_t playerId, double nowMs) {
  HvxPlayer* player = QueryPlayerByID(playerId);
  if (!player) return;
  for (const PingRecord& record : pingRecords_) {
    if (record.playerId != playerId) continue;
    player->SetPingTime(nowMs - record.sentMs);
    return;
  }
  player->SetPingTime(0.0);
}

// Refreshes the contents of the running beacon so that the advertised player count follows joins
// and departures. The host's own player is part of that count.
bool HvxNet::UpdateBroadcastPacket() {
  if (registered != this || !isHosting_ || !session_) return false;
  const std::vector<std::uint8_t> advertisement = BuildAdvertisement(allPlayers_->GetSize());
  session_->UpdateBroadcast(advertisement.data(), static_cast<std::uint32_t>(advertisement.size()));
  return true;
}

HvxPlayer* HvxNet::QueryPlayerByID(std::uint32_t playerId) const { return allPlayers_->QueryPlayer(playerId); }

HvxPlayer* HvxNet::QueryPlayer(const Core::String& name) const { return allPlayers_->QueryPlayer(name); }

// Ties received traffic to a player: the server identifies a sender by this lookup and not by an
// id in the message. It therefore depends on each player having a distinct address.
HvxPlayer* HvxNet::QueryPlayerByAddress(const NetAddress& address) const {
  for (const auto& player : allPlayers_->Players())
    if (player->GetAddress() == address) return player.Get();
  return nullptr;
}

std::vector<HvxPlayer*> HvxNet::GetPlayers() const { return allPlayers_->GetPlayers(); }

// ---- Groups ------------------------------------------------------------------------------

HvxGroup* HvxNet::QueryGroup(std::uint32_t id, HvxPlayer* owner) const {
  // Group ids are handed out by each process for itself, so two clients may both own a group 2.
  // The owner settles which one is meant; without one the local player is assumed. Groups with no
  // owner, such as the all-players group, match for everyone.
  if (!owner) owner = localPlayer_.Get();
  for (const auto& group : groups_)
    if (group->GetID() == id && (!group->GetOwner() || group->GetOwner() == owner)) return group.Get();
  return nullptr;
}

HvxGroup* HvxNet::QueryGroup(const Core::String& name, HvxPlayer* owner) const {
  if (!owner) owner = localPlayer_.Get();
  for (const auto& group : groups_)
    if (group->GetName() == name && (!group->GetOwner() || group->GetOwner() == owner)) return group.Get();
  return nullptr;
}

bool HvxNet::CreateGroup(HvxGroup* group) {
  // Held first: a new group refused here is freed, not leaked.
  Core::SmartPtr<HvxGroup> hold(group);
  // A server only files the group. A client becomes its owner, sends the id, the name and the
  // member ids to the server, and files the group only when that send succeeded, so both sides
  // know the same groups. A client's group must have at least one member.
  if (!localPlayer_ || !group) return false;
  if (isServer_) {
    if (!isHosting_) return false;
    groups_.push_back(hold);
    return true;
  }
  if (!isConnected_) return false;
  group->SetOwner(localPlayer_.Get());
  if (group->GetSize() == 0) return false;
  packetBuffer_.clear();
  Wire::PutU32(packetBuffer_, localPlayer_->GetID());
  Wire::PutU32(packetBuffer_, group->GetID());
  Wire::PutText(packetBuffer_, group->GetName());
  for (HvxPlayer* player : group->GetPlayers()) Wire::PutU32(packetBuffer_, player->GetID());
  if (!Send(Id(MessageId::CreateGroup), packetBuffer_.data(), static_cast<std::uint32_t>(packetBuffer_.size()),
            nullptr, true))
    return false;
  groups_.push_back(hold);
  return true;
}

// Refuses the all-players group, on which the rest of the code relies. A client tells the server
// first and keeps the group if the send fails. The holder keeps the object alive until the end,
// even when groups_ had the last other reference.
bool HvxNet::DestroyGroup(HvxGroup* group) {
  Core::SmartPtr<HvxGroup> hold(group);
  if (!localPlayer_ || !group || group == allPlayers_.Get()) return false;
  auto forget = [this, group] {
    groups_.erase(std::remove_if(groups_.begin(), groups_.end(),
                                 [group](const Core::SmartPtr<HvxGroup>& entry) { return entry.Get() == group; }),
                  groups_.end());
  };
  if (isServer_) {
    if (!isHosting_) return false;
    forget();
    return true;
  }
  if (!isConnected_) return false;
  packetBuffer_.clear();
  Wire::PutU32(packetBuffer_, localPlayer_->GetID());
  Wire::PutU32(packetBuffer_, group->GetID());
  if (!Send(Id(MessageId::DestroyGroup), packetBuffer_.data(), static_cast<std::uint32_t>(packetBuffer_.size()),
            nullptr, true))
    return false;
  forget();
  return true;
}

// ---- Text --------------------------------------------------------------------------------

bool HvxNet::SendTextPayload(bool reliable, std::uint32_t groupField, const Core::String& text, HvxGroup* group,
                             HvxPlayer* player, bool echo) {
  // Builds and sends one text message for the three public variants, which have checked that there
  // is a local player. The group field is what a server routes a client's text by; the group or
  // player argument decides the destination when the sender is the server.
  packetBuffer_.clear();
  Wire::WriteText(packetBuffer_, localPlayer_->GetID(), groupField, text);
  const auto size = static_cast<std::uint32_t>(packetBuffer_.size());
  const bool sent = player ? SendToPlayer(Id(MessageId::Text), packetBuffer_.data(), size, player, reliable)
                           : Send(Id(MessageId::Text), packetBuffer_.data(), size, group, reliable);
  // The echo shows the sender its own text, and only after a successful send. The local player is
  // tested again because the send may have ended the session.
  if (sent && echo && messageCallback_ && localPlayer_)
    Notify(HVX_NEW NetTextMessage(kNetText, text, localPlayer_.Get()));
  return sent;
}

bool HvxNet::SendTextMessage(bool reliable, const Core::String& text, bool echo) {
  if (!localPlayer_) return false;
  // The all-players group's own id: a literal would break as soon as a
  // process has built any other group first.
  return SendTextPayload(reliable, allPlayers_->GetID(), text, allPlayers_.Get(), nullptr, echo);
}

bool HvxNet::SendTextMessage(bool reliable, const Core::String& text, HvxGroup* group, bool echo) {
  if (!localPlayer_ || !group) return false;
  return SendTextPayload(reliable, group->GetID(), text, group, nullptr, echo);
}

bool HvxNet::SendTextMessageToPlayer(bool reliable, const Core::String& text, HvxPlayer* player, bool echo) {
  if (!localPlayer_ || !player) return false;
  // A server sends to the player itself. A client's text goes through the
  // server, which must tell a player's id from a group's: the field
  // carries the player mark (a server that does not know it finds no such
  // group and drops the text, as it would a player id it took for a group).
  const std::uint32_t field = isServer_ ? player->GetID() : (kTextToPlayerMark | player->GetID());
  return SendTextPayload(reliable, field, text, nullptr, player, echo);
}

// ---- Advertised sessions -----------------------------------------------------------------

void HvxNet::AgeOnlineSessions(float dt) {
  // Each advertisement received resets the age of its session to 0, so a session disappears once
  // nothing has been heard from it for broadcastTimeOut_.
  for (HvxBroadcast& record : broadcasts) record.age += dt;
  broadcasts.erase(std::remove_if(broadcasts.begin(), broadcasts.end(),
                                  [this](const HvxBroadcast& record) { return record.age >= broadcastTimeOut_; }),
                   broadcasts.end());
}

// Entries are keyed by address: a repeated advertisement replaces the earlier entry, age included,
// and a new address is appended. Records with an unacceptable host name or network id are ignored.
// A full list still accepts updates for the sessions it holds.
void HvxNet::UpdateOnlineSession(const HvxBroadcast& record) {
  if (!Internal::IsAcceptableNetName(record.hostName) || !Internal::IsAcceptableNetName(record.networkID)) return;
  for (HvxBroadcast& entry : broadcasts) {
    if (entry.address == record.address) {
      entry = record;
      return;
    }
  }
  // Advertisements cost nothing to send; the list stays bounded.
  constexpr std::size_t kMaxListedSessions = 256;
  if (broadcasts.size() < kMaxListedSessions) broadcasts.push_back(record);
}

// ---- Replicated objects ------------------------------------------------------------------

namespace {

// A client keeps at most this many replicas: a server that announces more
// is broken or lying, and memory stays bounded either way.
constexpr std::size_t kMaxNetObjects = 65536;
// The least an entry of a full state can take: its layer index and the
// length of its base name.
constexpr std::uint32_t kMinObjectEntrySize = 8;

}  // namespace

// Registers a template under a name that must be unique, because a received entry carries only the
// name and the client clones the template it finds. Server and client therefore have to register
// the same objects under the same names.
bool HvxNet::AddBaseNetObject(Core::SmartPtr<GameObject> object, const Core::String& baseName) {
  if (!object || FindBaseNetObject(baseName)) return false;
  // One object under two names would answer to the last one only.
  for (const auto& base : baseNetObjects_)
    if (base.Get() == object.Get()) return false;
  object->SetNetworkBaseName(baseName);
  baseNetObjects_.push_back(object);
  return true;
}

void HvxNet::ClearBaseNetObjects() { baseNetObjects_.clear(); }

GameObject* HvxNet::FindBaseNetObject(const Core::String& baseName) const {
  for (const auto& object : baseNetObjects_)
    if (object->GetNetworkBaseName() == baseName) return object.Get();
  return nullptr;
}

// A level set for testing takes precedence over the game's. The result is null when there is
// neither a game nor a current level, and callers allow for that.
Level* HvxNet::CurrentLevel() const {
  if (testLevel_) return testLevel_.Get();
  Game* game = Game::GetInstance();
  return game ? game->GetCurrentLevel() : nullptr;
}

void HvxNet::SetLevelForTesting(Level* level) { testLevel_ = level; }

void HvxNet::AddNetObjectForTesting(GameObject* object) {
  if (object) netObjects_.emplace_back(object);
}

void HvxNet::PruneNetObjects() {
  // A level switch releases the objects of the old level without asking
  // this list; they must not be synchronised or announced any more.
  netObjects_.erase(std::remove_if(netObjects_.begin(), netObjects_.end(),
                                   [](const Core::SmartPtr<GameObject>& object) { return object->IsDestroyed(); }),
                    netObjects_.end());
}

// Writes the layer index, the base name and then whatever the object saves, in the order
// ReadObjectEntry reads them; the two must change together. The entry carries no length of its
// own.
void HvxNet::WriteObjectEntry(NetworkFile& file, GameObject* object, std::uint32_t layerIndex) {
  Core::WriteU32(file, layerIndex);
  file << object->GetNetworkBaseName();
  // The object sees the file only during the save. The pointer is cleared at once because the file
  // belongs to the caller and does not outlive it.
  object->SetNetworkFile(&file);
  object->NetworkSave(file);
  object->SetNetworkFile(nullptr);
}

// Gives an object its network identity and announces it to the clients. Only a server gets past
// the checks, and an object already listed is refused, so it cannot be given a second identity.
// Without an owner the object belongs to the host's player.
bool HvxNet::AddNetObject(Core::SmartPtr<GameObject> object, std::uint32_t layerIndex, HvxPlayer* owner) {
  if (!object || !localPlayer_ || !IsActive() || !IsNetworkGame()) return false;
  for (const auto& kept : netObjects_)
    if (kept.Get() == object.Get()) return false;
  if (!isServer_) return false;  // only the server adds
  Core::SmartPtr<NetObjectID> identity =
      HVX_NEW NetObjectID(owner ? owner->GetID() : localPlayer_->GetID(), ++netObjectCounter);
  identity->SetAssignedByServer(true);
  // Set before the entry is written so that the object can save its identity with it. A receiver
  // skips a replica that has no identity after loading.
  object->SetNetworkID(identity.Get());
  NetworkFile file;
  WriteObjectEntry(file, object.Get(), layerIndex);
  const std::vector<std::uint8_t>& bytes = file.Bytes();
  Send(Id(MessageId::AddNetObject), bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr, true);
  // If the send ended the session, the object list has been emptied and must not be filled again.
  if (registered != this) return false;
  netObjects_.push_back(object);
  return true;
}

// Lists an object without numbering or announcing it. ReadObjectEntry uses it for replicas, whose
// identity came from the server.
bool HvxNet::AddNetObjectLocal(Core::SmartPtr<GameObject> object) {
  if (!object || !IsActive() || !IsNetworkGame()) return false;
  for (const auto& kept : netObjects_)
    if (kept.Get() == object.Get()) return false;
  netObjects_.push_back(object);
  return true;
}

// Asks for or carries out a removal, depending on the side. On a client the result is false even
// though the request was sent: the replica stays until the server's own RemoveNetObject message
// comes back.
bool HvxNet::RemoveNetObject(Core::SmartPtr<GameObject> object) {
  if (!object || !localPlayer_ || !IsActive() || !IsNetworkGame()) return false;
  NetObjectID* identity = object->GetNetworkID();
  if (!identity) return false;
  std::vector<std::uint8_t> payload;
  Wire::PutU32(payload, identity->GetOwnerPlayerID());
  Wire::PutU32(payload, identity->GetObjectNumber());
  // From a server to every player; from a client to the server, which
  // decides (and removes only objects the client owns).
  Send(Id(MessageId::RemoveNetObject), payload.data(), static_cast<std::uint32_t>(payload.size()), nullptr, true);
  if (registered != this || !isServer_) return false;
  RemoveNetObjectLocal(object);
  return true;
}

// Takes the object off the network list only; its layer still holds it.
bool HvxNet::RemoveNetObjectLocal(Core::SmartPtr<GameObject> object) {
  for (auto it = netObjects_.begin(); it != netObjects_.end(); ++it) {
    if (it->Get() != object.Get()) continue;
    netObjects_.erase(it);
    return true;
  }
  return false;
}

// Skips destroyed objects, which can stay listed until the next PruneNetObjects, so a new object
// with the same identity is not mistaken for a duplicate.
GameObject* HvxNet::FindNetObject(std::uint32_t owner, std::uint32_t objectNumber) const {
  for (const auto& object : netObjects_) {
    const NetObjectID* identity = object->GetNetworkID();
    if (object->IsDestroyed() || !identity) continue;
    if (identity->GetOwnerPlayerID() == owner && identity->GetObjectNumber() == objectNumber) return object.Get();
  }
  return nullptr;
}

// The matching objects are collected first with holders, so neither the list nor the objects can
// change under the loop while the layers remove them. The network list itself is not touched here;
// entries that end up destroyed go at the next PruneNetObjects.
void HvxNet::RemoveNetObjectsControlledBy(HvxPlayer* player) {
  if (!player) return;
  std::vector<Core::SmartPtr<GameObject>> owned;
  for (const auto& object : netObjects_) {
    const NetObjectID* identity = object->GetNetworkID();
    if (identity && identity->GetOwnerPlayerID() == player->GetID()) owned.push_back(object);
  }
  for (const auto& object : owned)
    if (Layer* layer = object->GetLayer()) layer->RemoveGameObject(object.Get());
}

void HvxNet::RemoveAllNetObjects() {
  for (const auto& object : netObjects_)
    if (Layer* layer = object->GetLayer()) layer->DetachGameObject(object.Get());
  netObjects_.clear();
}

// Sends one player the whole set of objects as a count followed by that many entries. The count
// and the writing loop use the same layer test and must agree, since the reader relies on the
// count.
void HvxNet::SendFullState(HvxPlayer* player) {
  if (!player || !isServer_ || !isHosting_) return;
  PruneNetObjects();
  // Only objects filed in a layer have a layer index to send.
  std::uint32_t count = 0;
  for (const auto& object : netObjects_)
    if (object->GetLayer()) ++count;
  NetworkFile file;
  Core::WriteU32(file, count);
  for (const auto& object : netObjects_)
    if (Layer* layer = object->GetLayer()) WriteObjectEntry(file, object.Get(), layer->GetIndex());
  const std::vector<std::uint8_t>& bytes = file.Bytes();
  SendToPlayer(Id(MessageId::FullState), bytes.data(), static_cast<std::uint32_t>(bytes.size()), player, true);
}

// Sends one unreliable message per object: the list size, the owner id, the object number and then
// the object's own data. A lost message is made good by a later tick. The size is the same in each
// message of a round, and HandleSyncNetObject reads past it.
void HvxNet::SendObjectSyncs() {
  PruneNetObjects();
  if (netObjects_.empty()) return;
  const auto count = static_cast<std::uint32_t>(netObjects_.size());
  // Held: a send may end the session, which empties the list.
  const std::vector<Core::SmartPtr<GameObject>> objects = netObjects_;
  NetworkFile file;
  for (const auto& object : objects) {
    const NetObjectID* identity = object->GetNetworkID();
    if (!identity) continue;
    // One file is reused for the whole round, so it must be emptied first, or each message would
    // also carry the objects before it.
    file.Clear();
    Core::WriteU32(file, count);
    Core::WriteU32(file, identity->GetOwnerPlayerID());
    Core::WriteU32(file, identity->GetObjectNumber());
    object->SetNetworkFile(&file);
    object->NetworkSyncSend(file);
    object->SetNetworkFile(nullptr);
    const std::vector<std::uint8_t>& bytes = file.Bytes();
    Send(Id(MessageId::SyncNetObject), bytes.data(), static_cast<std::uint32_t>(bytes.size()), nullptr, false);
    if (registered != this || !isHosting_) return;
  }
}

// Reads one entry and makes a replica of it. kBad means the reading position can no longer be
// relied on, so a full state has to stop there. kSkipped means the entry was read to its end but
// not kept, and the next one can still be read.
HvxNet::EntryResult HvxNet::ReadObjectEntry(NetworkFile& file) {
  const std::uint32_t layerIndex = Core::ReadU32(file);
  Core::String baseName;
  file >> baseName;
  if (file.Failed()) return EntryResult::kBad;
  // Without the base the record's length is unknown: nothing after it can
  // be read.
  GameObject* base = FindBaseNetObject(baseName);
  if (!base) return EntryResult::kBad;
  Core::SmartPtr<GameObject> replica = dynamic_cast<GameObject*>(base->Clone());
  if (!replica) return EntryResult::kBad;
  replica->SetNetworkFile(&file);
  replica->NetworkLoad(file);
  replica->SetNetworkFile(nullptr);
  if (file.Failed()) return EntryResult::kBad;  // the replica goes with its holder
  // The record was whole; whether the replica is kept is this machine's
  // business. One that could never be synchronised or removed (no
  // identity, or another replica's), or that has nowhere to go, is not.
  const NetObjectID* identity = replica->GetNetworkID();
  if (!identity || replica->IsDestroyed() || FindNetObject(identity->GetOwnerPlayerID(), identity->GetObjectNumber()))
    return EntryResult::kSkipped;
  if (netObjects_.size() >= kMaxNetObjects) return EntryResult::kSkipped;
  Level* level = CurrentLevel();
  Layer* layer = level ? level->GetLayer(layerIndex) : nullptr;
  if (!layer) return EntryResult::kSkipped;
  // The clone is given the name of its template and is filed in the layer before it is listed as a
  // network object.
  replica->SetNetworkBaseName(base->GetNetworkBaseName());
  layer->InsertGameObject(replica.Get());
  AddNetObjectLocal(replica);
  return EntryResult::kAdded;
}

// Refused until a full state has been received. That state replaces the whole set in any case, and
// it covers the objects that existed when the server wrote it.
bool HvxNet::HandleAddNetObject(const std::uint8_t* payload, std::uint32_t size) {
  if (!localPlayer_ || !localPlayer_->IsSynchronised()) return false;
  NetworkFile file(payload, size);
  return ReadObjectEntry(file) == EntryResult::kAdded;
}

bool HvxNet::HandleSyncNetObject(const std::uint8_t* payload, std::uint32_t size) {
  if (!localPlayer_ || !localPlayer_->IsSynchronised()) return false;
  NetworkFile file(payload, size);
  Core::ReadU32(file);  // the server's object count: nothing to do with it
  const std::uint32_t owner = Core::ReadU32(file);
  const std::uint32_t number = Core::ReadU32(file);
  if (file.Failed()) return false;
  // Held while the object reads its data, since what it does there could take it off the list. An
  // unknown identity is no error in the stream, only a message that is dropped: the object may
  // have been removed already.
  Core::SmartPtr<GameObject> object = FindNetObject(owner, number);
  if (!object) return false;
  object->SetNetworkFile(&file);
  object->NetworkSyncReceive(file);
  object->SetNetworkFile(nullptr);
  return !file.Failed();
}

bool HvxNet::HandleFullState(const std::uint8_t* payload, std::uint32_t size) {
  if (!localPlayer_) return false;
  NetworkFile file(payload, size);
  const std::uint32_t count = Core::ReadU32(file);
  // Each entry needs at least 8 bytes, so the count is checked against what is left before the old
  // replicas are thrown away. With 80 bytes remaining, a count of 11 is refused. Dividing instead
  // of multiplying keeps a huge count from overflowing.
  if (file.Failed() || count > file.Remaining() / kMinObjectEntrySize) return false;
  // The full state is the whole set. Replicas of an earlier one that are
  // still filed (a second answer in the same level) would otherwise stay
  // as ghosts that nothing moves or removes.
  RemoveAllNetObjects();
  bool whole = true;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (ReadObjectEntry(file) == EntryResult::kBad) {
      whole = false;
      break;
    }
  }
  // The server has answered: what it adds from now on is taken, even when
  // this answer could not be read to its end.
  localPlayer_->SetSynchronised(true);
  return whole;
}

// Used on both sides. A client obeys its server; on a server the message came from the owner,
// whose id HandleServerMessage has checked. False means a malformed message or an object that is
// not listed.
bool HvxNet::HandleRemoveNetObject(const std::uint8_t* payload, std::uint32_t size) {
  std::uint32_t owner = 0;
  std::uint32_t number = 0;
  if (!Wire::ParsePair(payload, size, owner, number)) return false;
  for (auto it = netObjects_.begin(); it != netObjects_.end(); ++it) {
    GameObject* object = it->Get();
    NetObjectID* id = object->GetNetworkID();
    if (object->IsDestroyed() || !id || id->GetOwnerPlayerID() != owner || id->GetObjectNumber() != number)
      continue;
    // Both the layer and the list let go of the object below, so it is held until the work is
    // done.
    Core::SmartPtr<GameObject> hold(object);
    if (Layer* layer = object->GetLayer()) layer->DetachGameObject(object);
    netObjects_.erase(it);
    // The server passes the removal on to every remote player, the one who asked included, and
    // that is how the replica disappears on the requesting client.
    if (isServer_)
      Send(Id(MessageId::RemoveNetObject), payload, size, nullptr, true);
    return true;
  }
  return false;
}

// ---- Received events ---------------------------------------------------------------------

bool HvxNet::ServerDispatch(NetworkEvent* event) {
  // The session calls a plain function, so the object is found through registered. With none
  // registered, as during a close, the packet is freed and nothing is handled.
  HvxNet* net = registered;
  if (!net) {
    if (event) event->FreePacket();  // answering false hands the packet to this routine
    return false;
  }
  // Events of another session, or for the other side, are passed over but still answered with
  // true.
  if (event && event->session == net->session_ && net->isServer_) net->HandleEvent(*event, true);
  return true;
}

bool HvxNet::ClientDispatch(NetworkEvent* event) {
  HvxNet* net = registered;
  if (!net) {
    if (event) event->FreePacket();
    return false;
  }
  if (event && event->session == net->session_ && !net->isServer_) net->HandleEvent(*event, false);
  return true;
}

// Sorts events into messages, a lost socket and a lost peer. The loss of the main stream drops the
// local player, which ends the session through DropPlayer; the loss of a single connection on the
// server drops just that player.
void HvxNet::HandleEvent(NetworkEvent& event, bool server) {
  switch (event.kind) {
    case Network::DataReceived:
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
      if (event.socketId != role) return;
      // A close this object asked for itself is not a lost session.
      if (ownCloses_[role] > 0) {
        --ownCloses_[role];
        return;
      }
      if (localPlayer_) DropPlayer(localPlayer_.Get());
      return;
    }
    case Network::ConnectionClosed:
      // A connection that closes before its peer was admitted has no player, and then there is
      // nothing to drop.
      if (!server || event.socketId != kServerStreamRole) return;
      if (HvxPlayer* player = QueryPlayerByAddress(event.address))
        if (!player->IsLocal()) DropPlayer(player);
      return;
    default:
      return;
  }
}

void HvxNet::HandleMessageForTesting(std::int32_t socketId, const NetAddress& from, std::uint32_t messageId,
                                     const std::uint8_t* payload, std::uint32_t size) {
  if (registered != this) return;
  CountMessage(messageId, isServer_ ? HandleServerMessage(socketId, from, static_cast<MessageId>(messageId), payload, size)
                                    : HandleClientMessage(socketId, from, static_cast<MessageId>(messageId), payload, size));
}

// False from a handler means the message was not accepted, and it is counted as dropped. The id
// comes from the network, so it is checked against the size of the table before being used as an
// index.
void HvxNet::CountMessage(std::uint32_t messageId, bool handled) {
  if (!handled)
    ++droppedMessages_;
  else if (messageId < kMessageIdCount)
    ++handledMessages_[messageId];
}

// Lets several attached objects in one process act in turn by moving the registration to this one.
// It is refused while an object with a real session is registered.
bool HvxNet::TakeTurnForTesting() {
  if (registered && registered != this && !registered->attachedForTesting_) return false;
  registered = this;
  return true;
}

// Puts the object straight into a hosting or connected state without sockets. Its outgoing
// messages are then kept if keepSent_ is set.
bool HvxNet::AttachForTesting(bool asServer, NetMessageCallback callback, std::uint32_t maxPlayers) {
  if ((registered && registered != this) || attachedForTesting_ || session_) return false;
  registered = this;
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
    local->SetID(++playerCounter);
    localPlayer_ = local;
    allPlayers_->AddPlayer(local.Get());
  } else {
    isConnected_ = 1;
    Core::SmartPtr<HvxPlayer> local = HVX_NEW HvxPlayer("client", true, false, NetAddress("127.0.0.1", 2));
    // A fixed id, without touching playerCounter, because on a client the server is the one that
    // assigns ids.
    local->SetID(2);
    localPlayer_ = local;
    allPlayers_->AddPlayer(local.Get());
  }
  return true;
}

// The code is either a refusal or the new player's id. The client takes a negative value as a
// refusal. The result is true because the request was handled, whatever the answer.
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
  // The host's player is in this count: with a maximum of 4, three clients can join.
  if (allPlayers_->GetSize() >= maxPlayers_) return ReplyToJoin(from, kJoinFull);
  const bool hasPassword = session_ ? session_->HasPassword() : false;
  if (hasPassword && request.password != session_->GetPassword()) return ReplyToJoin(from, kJoinBadPassword);
  // Only the name is taken from the record. The address is the one the
  // connection came from (datagrams go there, so a peer cannot point them
  // at a third party), and no joining player is the host.
  Core::SmartPtr<HvxPlayer> newcomer = HVX_NEW HvxPlayer(request.player.name, false, false, from);
  // The number is used up even if the game then refuses the player, so ids may have gaps but are
  // not handed out twice.
  newcomer->SetID(++playerCounter);
  if (QueryPlayerByID(newcomer->GetID())) return ReplyToJoin(from, kJoinIdTaken);
  if (!Notify(HVX_NEW NetPlayerMessage(kNetPlayerJoinRequest, newcomer.Get()))) return ReplyToJoin(from, kJoinRefused);
  if (registered != this || !isHosting_) return false;
  // The order matters. The client ignores player records until the reply has made it connected, so
  // the reply goes first, then the players already present. AddPlayer comes last, so the
  // announcement goes to the others and not to the newcomer.
  ReplyToJoin(from, static_cast<std::int32_t>(newcomer->GetID()));
  SendPlayerList(newcomer.Get());
  AddPlayer(newcomer.Get());
  return true;
}

// Charges a relayed message to its sender by the traffic it causes: 100 bytes to a group of 5 cost
// 500. An empty group is charged as one recipient. The product is formed in 64 bits because it can
// exceed 32.
bool HvxNet::RelayShareCovers(std::uint32_t sender, std::uint32_t size, std::uint32_t recipients) {
  const std::uint64_t bytes = static_cast<std::uint64_t>(size) * std::max<std::uint32_t>(recipients, 1);
  return relayShares_.Take(sender, bytes, Core::GetTime() / 1000.0);
}

bool HvxNet::HandleServerMessage(std::int32_t role, const NetAddress& from, MessageId id, const std::uint8_t* payload,
                                 std::uint32_t size) {
  // Filters in stages before any handler runs: the message kind must be one a client may send, the
  // socket must suit it, and the address must belong to a remote player. A JoinRequest leaves
  // before the last test, because its sender is not a player yet.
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
  // Kinds marked streamOnly are accepted on the stream alone; the others may also come as
  // datagrams.
  if (role != kServerStreamRole && (streamOnly || role != kServerDatagramRole)) return false;
  if (id == MessageId::JoinRequest) return HandleJoinRequest(from, payload, size);

  // Whoever sent it is the player of the address it came from; the ids a
  // message names must be that player's.
  Core::SmartPtr<HvxPlayer> sender = QueryPlayerByAddress(from);
  if (!sender || sender->IsLocal()) return false;
  const std::uint32_t senderId = sender->GetID();
  switch (id) {
    case MessageId::CreateGroup: {
      Wire::CreateGroupPayload message;
      if (!Wire::ParseCreateGroup(payload, size, message) || message.owner != senderId) return false;
      if (!Internal::IsAcceptableNetName(message.name)) return false;
      if (!Internal::MayAddPeerGroup(groups_, sender.Get(), message.group)) return false;
      Core::SmartPtr<HvxGroup> group = HVX_NEW HvxGroup(message.name, sender.Get());
      // The group keeps the id its owner gave it, replacing the one drawn in the constructor, so
      // that later messages from that client find it. Ids of unknown members give null, which
      // AddPlayer refuses, so they are left out.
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
      // QueryGroup also returns groups without an owner, so the owner has to be compared as well.
      return group && group->GetOwner() == sender.Get() && DestroyGroup(group);
    }
    case MessageId::RemoveNetObject: {
      std::uint32_t owner = 0;
      std::uint32_t number = 0;
      // A client removes only objects it owns.
      if (!Wire::ParsePair(payload, size, owner, number) || owner != senderId) return false;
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
      // With the mark set, the rest of the field is a player id; otherwise the field is a group
      // id. This undoes what SendTextMessageToPlayer put together on the client.
      if (message.group & kTextToPlayerMark) {
        HvxPlayer* target = QueryPlayerByID(message.group & ~kTextToPlayerMark);
        if (!target) return false;
        if (target->IsLocal())
          Notify(HVX_NEW NetTextMessage(kNetText, message.text, sender.Get()));
        else if (RelayShareCovers(senderId, size, 1))
          SendToPlayer(Id(MessageId::Text), payload, size, target, true);
        return true;
      }
      HvxGroup* group = QueryGroup(message.group, sender.Get());
      if (group) {
        if (!RelayShareCovers(senderId, size, group->GetSize())) return true;  // dropped and counted
        // The payload is passed on unchanged, and the sender receives it too if it belongs to the
        // group; its client drops texts from its own player. The server's player is left out by
        // Send and is told through Notify below.
        Send(Id(MessageId::Text), payload, size, group, true);
        if (registered == this && localPlayer_ && group->ContainsPlayer(localPlayer_.Get()))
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
      Send(Id(MessageId::Data), payload, size, group, true);
      if (registered == this && localPlayer_ && group->ContainsPlayer(localPlayer_.Get()))
        Notify(HVX_NEW NetDataMessage(kNetData, message.value, message.size, message.data, sender.Get()));
      return true;
    }
    case MessageId::KeyboardState:
    case MessageId::MouseState: {
      std::uint32_t player = 0;
      if (!Wire::ParseLeadingU32(payload, size, player) || player != senderId) return false;
      if (id == MessageId::KeyboardState) {
        // The device state starts after the 4-byte player id. This relies on ParseLeadingU32
        // having succeeded, since with fewer than 4 bytes the subtraction would wrap.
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
  // Three phases are kept apart here. Advertisements count only before joining, a join reply only
  // while one is awaited, and everything else only once connected and from the server's address. A
  // message outside its phase is refused and counted as dropped.
  if (id == MessageId::SessionAdvertisement) {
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
    if (role != kClientStreamRole || !awaitingJoinReply_ || from != joinServer_) return false;
    if (!Wire::PayloadReader(payload, size).I32(code)) return false;
    // Cleared before the game is told, which ends the waiting loop in JoinNetworkGame and makes a
    // second reply on the stream be refused.
    awaitingJoinReply_ = false;
    Notify(HVX_NEW NetDataMessage(kNetJoinReply, 0, 0, reinterpret_cast<const std::uint8_t*>(&code), nullptr));
    // A negative code is a refusal: the message was handled, but isConnected_ stays 0, and
    // JoinNetworkGame then cleans up. Otherwise the code is this player's id.
    if (registered != this || code < 0 || !session_) return true;
    isConnected_ = 1;
    // What follows the reply on the stream is the server's already.
    serverAddress_ = joinServer_;
    session_->StopListeningForBroadcasts(true);
    // The list is not sorted again here; JoinNetworkGame takes the player out and adds it once
    // more after the wait.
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
      if (!Wire::ReadPlayerRecord(reader, record)) return false;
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
      // The server relays a group text to its sender as well. Dropping it here keeps that copy
      // from being shown, so the sender sees its own text only through the echo.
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
      // The name arrives on each server tick, so the level is changed only when it differs;
      // otherwise the client would keep reloading the same one.
      if (level && level->GetName() != name) game->GoToLevel(name);
      return true;
    }
    case MessageId::Ping: {
      std::uint32_t serverId = 0;
      if (!Wire::ParseLeadingU32(payload, size, serverId)) return false;
      SendPingReply();
      return true;
    }
    default:
      return false;
  }
}

}  // namespace Halvex
