/*
 * Runs one end of a network session, server or client, sending game messages over a reliable
 * stream socket or a datagram socket. One object at a time holds the process-wide registration:
 * Start claims it, HostSession or JoinNetworkGame then opens the connection, Update drives the
 * traffic once a frame, and NetworkShutdown gives the registration back. Players enter and leave
 * the roster through AddPlayer and DropPlayer, which also inform the game and, on a hosting
 * server, the other players. The game's callback may shut the network down in the middle of a
 * call, so code that follows a notification or an event hand-over checks the registration and the
 * session again.
 */
#include "halvex/net/Halvex_HvxNet.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/Core_Memory.h"
#include "core/Core_Time.h"
#include "halvex/Halvex_Level.h"
#include "halvex/net/Internal_HvxNetShared.h"
#include "halvex/net/Internal_NetLimits.h"
#include "halvex/net/Internal_NetWire.h"
#include "network/Network_NetworkEvent.h"
#include "network/Network_Session.h"

namespace Halvex {

using Network::NetAddress;
using Network::NetworkEvent;
namespace Wire = Internal;

namespace {

// How long the session's own synchronous reads wait (its default).
constexpr std::uint32_t kReceiveTimeoutMs = 10000;

// Picks of a system-chosen host port before hosting gives up.
constexpr int kHostPortAttempts = 8;

// Stands for "no address set": HostSession then listens on the session's own local host address.
bool IsZero(const NetAddress& address) { return address.GetIPv4() == 0 && address.GetPort() == 0; }

// The session's connect takes a signed limit; a negative one would mean none.
std::int32_t ConnectTimeout(std::uint32_t ms) {
  // 3000000000 becomes 2147483647 here; a plain cast would turn it into a negative limit.
  return static_cast<std::int32_t>(std::min<std::uint32_t>(ms, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

namespace Internal {
// The object that holds the networking, or null. Start refuses while it is set, and the other
// methods compare it with this to learn whether they are still in charge.
HvxNet* registeredNet = nullptr;
// Group and player ids are taken by incrementing first, so the first one after a reset is 1.
std::uint32_t groupCounter = 0;
std::uint32_t playerCounter = 0;
std::uint32_t netObjectCounter = 0;
}  // namespace Internal

// ---- Construction ------------------------------------------------------------------------

HvxNet::HvxNet() : broadcasts(sessionList_.Sessions()) {
  manager_.StartWinsock();
}

HvxNet::~HvxNet() {
  // The shutdown may park the session in pendingClose_ instead of closing it, so a parked session
  // is closed here before the manager closes the rest.
  if (Wire::registeredNet == this) NetworkShutdown();
  if (pendingClose_) manager_.CloseSession(pendingClose_);
  pendingClose_ = nullptr;
  manager_.CloseAllSessions();
  roster_.Groups().clear();
}

void HvxNet::ResetCountersForTesting() {
  Wire::groupCounter = 0;
  Wire::playerCounter = 0;
  Wire::netObjectCounter = 0;
}

bool HvxNet::IsRegistered() const { return Wire::registeredNet == this; }

bool HvxNet::IsNetworkGame() const {
  // Start alone does not make a network game: a server must also be hosting and a client must have
  // been accepted.
  if (!session_ && !attachedForTesting_) return false;
  return isServer_ ? isHosting_ != 0 : isConnected_ != 0;
}

bool HvxNet::IsActive() const { return Wire::registeredNet == this && (session_ || attachedForTesting_); }

void HvxNet::SetLocalInput(Input::Keyboard* keyboard, Input::Mouse* mouse) {
  localKeyboard_ = keyboard;
  localMouse_ = mouse;
}

Input::Keyboard* HvxNet::GetLocalKeyboard() const {
  return localKeyboard_ ? localKeyboard_ : Input::Keyboard::GetCurrent();
}

Input::Mouse* HvxNet::GetLocalMouse() const { return localMouse_ ? localMouse_ : Input::Mouse::GetCurrent(); }

NetLink::PlayerDevices HvxNet::QueryPlayerDevices(std::uint32_t playerId) const {
  const HvxPlayer* player = QueryPlayerByID(playerId);
  if (!player) return {};
  return {true, player->GetKeyboard(), player->GetMouse()};
}

bool HvxNet::Notify(NetMessage* message) {
  // Callers pass a freshly made message and keep no pointer to it. This reference carries it
  // through the callback and lets it go on return, also when no callback is set.
  Core::SmartPtr<NetMessage> hold(message);
  // Without a game to ask, a joining player is admitted.
  return messageCallback_ ? messageCallback_(message) : true;
}

// ---- Sessions ----------------------------------------------------------------------------

bool HvxNet::Start(bool asServer, NetMessageCallback callback, const Core::String& sessionName,
                   const Core::String& password, std::uint32_t eventTimeBudget, std::uint32_t eventWaitTime,
                   std::uint32_t updateRate, std::uint16_t broadcastPort, std::uint16_t listenPort) {
  if (Wire::registeredNet) return false;
  // Claimed before the session exists, so each failing branch below has to give it back; otherwise
  // every later Start in the process would be refused.
  Wire::registeredNet = this;
  if (asServer) {
    session_ = manager_.CreateSession(sessionName.c_str(), password.c_str(), !password.empty(), &ServerDispatch, 0,
                                      false, 0, 1, 1);
    if (!session_) {
      Wire::registeredNet = nullptr;
      return false;
    }
    // Players hold their connections (they are kept once joined); a peer
    // that has not joined gives way to a newcomer when the slots run out,
    // unless its join has come and waits for this object's next frame.
    session_->SetKeepDeadline(joinDeadlineMs_);
    session_->SetKeepRequestKind(Wire::MessageCode(MessageId::JoinRequest));
    messageCallback_ = callback;
    eventWaitTime_ = eventWaitTime;
    eventTimeBudget_ = eventTimeBudget;
    isServer_ = 1;
    broadcastPort_ = broadcastPort;
    listenPort_ = listenPort;
  } else {
    // A client's session is made without a password; the one the player enters travels in the join
    // request instead.
    session_ = manager_.CreateSession(sessionName.c_str(), "", false, &ClientDispatch, 0, false, 0, 1, 1);
    if (!session_) {
      Wire::registeredNet = nullptr;
      return false;
    }
    messageCallback_ = callback;
    broadcastPort_ = broadcastPort;
    listenPort_ = listenPort;
    if (!session_->ListenForBroadcasts(broadcastPort_)) {
      manager_.CloseSession(session_);
      session_ = nullptr;
      Wire::registeredNet = nullptr;
      return false;
    }
    eventTimeBudget_ = eventTimeBudget;
    isServer_ = 0;
    eventWaitTime_ = eventWaitTime;
  }
  // A rate of 0 counts as 1, which keeps the division below defined. A rate of 20 gives a period
  // of 0.05 seconds.
  updateRate_ = updateRate == 0 ? 1 : updateRate;
  updatePeriod_ = 1.0f / static_cast<float>(updateRate_);
  updateTimer_ = 0.0f;
  return true;
}

void HvxNet::SetJoinDeadline(std::uint32_t ms) {
  joinDeadlineMs_ = ms;
  // The value is stored even without a running server session, because Start hands the stored one
  // to the session it creates.
  if (session_ && isServer_) session_->SetKeepDeadline(ms);
}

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
  if (Wire::registeredNet != this || !session_ || !isServer_ || isHosting_) return false;
  NetAddress listenAt = IsZero(hostAddressOverride_) ? session_->GetLocalHostAddress() : hostAddressOverride_;
  listenAt.SetPort(listenPort_);
  // The datagram socket takes the stream socket's port number. When the
  // system picked that port, another program may already hold the same
  // number for datagrams: then another pick is tried, as a player asked for
  // no port in particular. A port the player chose is tried once.
  const int attempts = listenPort_ == 0 ? kHostPortAttempts : 1;
  bool opened = false;
  for (int attempt = 0; attempt < attempts && !opened; ++attempt) {
    if (!session_->Host(listenAt, maxPlayers)) return false;
    // With listenPort_ 0 the port is known only once the stream socket is listening. It is read
    // back so that the datagram socket can ask for the same number: a stream on 50123 needs
    // datagrams on 50123.
    session_->GetLocalAddress(kServerStreamRole, serverAddress_);
    serverAddress_.SetHostFromAddress();
    opened = session_->OpenSocket(kServerDatagramRole, Network::SocketDatagram, serverAddress_, Network::PollRead,
                                  Network::OptNonBlocking) != nullptr;
    if (!opened) {
      // ownCloses_ counts, per stream role, the closes this object asks for itself; it is raised
      // before the call that closes. The stream socket must go before the next attempt can host
      // again.
      ++ownCloses_[kServerStreamRole];
      session_->StopHosting(true);
    }
  }
  if (!opened) return false;
  maxPlayers_ = maxPlayers;
  broadcastPeriod_ = broadcastPeriod;
  broadcastMode_ = broadcastMode;
  // The host joins the roster further down, so the player count is given as 1 instead of being
  // taken from there.
  const std::vector<std::uint8_t> advertisement = BuildAdvertisement(1);
  // A period below a millisecond would make the beacon spin.
  const double periodMs = std::floor(static_cast<double>(broadcastPeriod_) * 1000.0);
  // 1.5 seconds gives 1500 ms, 0.0004 seconds floors to 0 and is raised to 1, and two hours are
  // cut to the one-hour ceiling of 3600000.
  const auto period = static_cast<std::uint32_t>(std::clamp(periodMs, 1.0, 3600000.0));
  if (!session_->StartBroadcast(broadcastPort_, broadcastMode_, period, Wire::MessageCode(MessageId::SessionAdvertisement),
                                advertisement.data(), static_cast<std::uint32_t>(advertisement.size()), 0)) {
    session_->CloseSocket(kServerDatagramRole, true);
    ++ownCloses_[kServerStreamRole];
    session_->StopHosting(true);
    return false;
  }
  Notify(HVX_NEW NetSessionMessage(kNetSessionHosted, serverAddress_));
  if (Wire::registeredNet != this) return false;
  // Set after the game has heard of the session but before AddPlayer, whose server branch depends
  // on it. The id must also be in place by then, since the roster orders players and refuses
  // duplicates by id.
  isHosting_ = 1;
  Core::SmartPtr<HvxPlayer> local = HVX_NEW HvxPlayer(playerName, true, true, serverAddress_);
  local->SetID(++Wire::playerCounter);
  roster_.Local() = local;
  AddPlayer(local.Get());
  return true;
}

bool HvxNet::JoinNetworkGame(const Core::String& playerName, const NetAddress& server, const Core::String& password) {
  if (Wire::registeredNet != this || !session_ || isServer_ || isConnected_ || awaitingJoinReply_) return false;
  // A blocking socket that the select thread does not read: the reply is
  // read here, on this thread.
  if (!session_->OpenSocket(kClientStreamRole, Network::SocketStream, NetAddress(), 0, 0)) return false;
  auto closeStream = [this] {
    ++ownCloses_[kClientStreamRole];
    session_->CloseSocket(kClientStreamRole, true);
  };
  // The whole join, the connect included, ends within the join timeout: a
  // host that never takes the connection (its queue of waiting connections
  // full, or packets dropped) must not hold the main thread either.
  const double deadline = Core::GetMonotonicTime() + joinTimeoutMs_;
  if (!session_->Connect(kClientStreamRole, server, ConnectTimeout(joinTimeoutMs_))) {
    closeStream();
    return false;
  }
  NetAddress local;
  session_->GetLocalAddress(kClientStreamRole, local);
  local.SetHostFromAddress();
  if (!session_->OpenSocket(kClientDatagramRole, Network::SocketDatagram, local, Network::PollRead,
                            Network::OptNonBlocking)) {
    closeStream();
    return false;
  }
  Core::SmartPtr<HvxPlayer> player = HVX_NEW HvxPlayer(playerName, true, false, local);
  roster_.Local() = player;
  AddPlayer(player.Get());

  std::vector<std::uint8_t> request;
  Wire::PutText(request, password);
  player->WriteRecord(request);
  // AddPlayer has just run the game's callback, which may have shut the session down, hence the
  // checks. SendRaw is used because Send refuses a client that is not connected yet.
  bool sent = Wire::registeredNet == this && session_ && SendRaw(kClientStreamRole, MessageId::JoinRequest, request, server);

  // The reply is awaited for what is left of that time.
  awaitingJoinReply_ = true;
  joinServer_ = server;
  // The loop ends when the flag is cleared while events are dispatched, when the time is up, or
  // when receiving fails. NetworkShutdown clears the flag too, so a handler that shuts down also
  // ends the wait.
  while (sent && awaitingJoinReply_ && Wire::registeredNet == this && session_) {
    const double left = deadline - Core::GetMonotonicTime();
    if (left <= 0.0) break;
    // Each pass waits only for the remainder: if 1200 of 5000 ms are gone, 3800 are left. Rounding
    // up keeps a remainder of 0.4 ms from becoming a timeout of 0.
    session_->SetReceiveTimeout(static_cast<std::uint32_t>(std::ceil(left)));
    Network::NetworkEventList events;
    if (!session_->ReceiveNow(kClientStreamRole, events)) {
      Network::FreeEventList(events);
      break;
    }
    // While this count is above zero, NetworkShutdown parks the session instead of closing it
    // under the dispatch that is still using it. It is a count, not a flag, so nested hand-overs
    // work.
    ++dispatching_;
    Network::DispatchEventList(events);
    --dispatching_;
    Network::FreeEventList(events);
  }
  awaitingJoinReply_ = false;
  // The wait shortened the session's timeout; later synchronous reads get the usual one back.
  if (session_) session_->SetReceiveTimeout(kReceiveTimeoutMs);
  FinishDeferredClose();

  if (Wire::registeredNet == this && session_ && isConnected_) {
    // The join is over, so the socket that was read with ReceiveNow is now polled like the others
    // and its messages arrive through Update.
    session_->SetEventFlags(kClientStreamRole, Network::PollRead);
    // The local player's id has changed since it was added.
    roster_.AllPlayers()->RemovePlayer(player->GetID());
    roster_.AllPlayers()->AddPlayer(player.Get());
    serverAddress_ = server;
    Notify(HVX_NEW NetSessionMessage(kNetSessionJoined, serverAddress_));
    return Wire::registeredNet == this;
  }
  // Undoes what the attempt set up. The local player is reset only if it is still the one made
  // here, and the sockets are closed only if the session outlived the callbacks.
  roster_.AllPlayers()->RemovePlayer(player->GetID());
  if (roster_.Local() == player) roster_.Local().Reset();
  if (Wire::registeredNet == this && session_) {
    closeStream();
    session_->CloseSocket(kClientDatagramRole, true);
  }
  return false;
}

void HvxNet::ListenForBroadcasts() {
  if (Wire::registeredNet == this && session_) session_->ListenForBroadcasts(broadcastPort_);
}

void HvxNet::EndSession() {
  // Forgets players and pings only; the session, its sockets and the connection flags are left to
  // the caller.
  roster_.Clear();
  pingRecords_.clear();
}

bool HvxNet::NetworkShutdown() {
  if (Wire::registeredNet != this) return false;
  replication_.ClearBases();
  replication_.ForgetAll();
  // The close reports every socket as closed; this object has ended the
  // session itself and does not answer those reports.
  Wire::registeredNet = nullptr;
  if (session_) {
    if (dispatching_ > 0)
      pendingClose_ = session_;  // closed once the hand-over running now has returned
    else
      manager_.CloseSession(session_);
  }
  // Cleared for a parked session as well, so a caller further up the stack that tests session_
  // after its callback stops there.
  session_ = nullptr;
  isHosting_ = 0;
  isConnected_ = 0;
  awaitingJoinReply_ = false;
  attachedForTesting_ = 0;
  ownCloses_[kServerStreamRole] = 0;
  ownCloses_[kClientStreamRole] = 0;
  EndSession();
  return true;
}

void HvxNet::FinishDeferredClose() {
  // Called after each hand-over. It does nothing while an outer one is still running, so the
  // outermost caller does the closing.
  if (dispatching_ > 0 || !pendingClose_) return;
  Network::Hvx_Session* closing = pendingClose_;
  // Cleared before the close, so that a nested call finds nothing left to close.
  pendingClose_ = nullptr;
  manager_.CloseSession(closing);
}

// ---- Per frame ---------------------------------------------------------------------------

void HvxNet::ResetRemoteKeyboards(float) {
  for (HvxPlayer* player : roster_.AllPlayers()->GetPlayers()) {
    // Only a server passes over its own player; on a client the local player's keyboard object is
    // reset too.
    if (isServer_ && player->IsLocal()) continue;
    if (Input::Keyboard* keyboard = player->GetKeyboard()) keyboard->Reset();
  }
}

bool HvxNet::TakeTick(float dt) {
  if (updateTimer_ < updatePeriod_) return false;
  // The remainder carries over but is capped at one frame's time. With a period of 0.05, a frame
  // of 0.2 leaves 0.15; a next frame of 0.016 ticks again and cuts the remaining 0.116 to 0.016,
  // so a long stall does not cause a run of catch-up ticks.
  updateTimer_ -= updatePeriod_;
  // One tick per frame, however long the frame was.
  if (dt < updateTimer_) updateTimer_ = dt;
  return true;
}

void HvxNet::Update(float dt) {
  if (Wire::registeredNet == this && !session_ && attachedForTesting_) {
    // No session to hand events over: only the periodic traffic runs.
    updateTimer_ += dt;
    if (TakeTick(dt)) isServer_ ? PeriodicTickServer() : PeriodicTickClient();
    return;
  }
  if (Wire::registeredNet != this || !session_) return;
  updateTimer_ += dt;
  AgeOnlineSessions(dt);
  std::uint32_t delivered = 0;
  std::uint32_t waiting = 0;
  if (isServer_) {
    // The server delivers events before its tick, so the object state it sends already reflects
    // the input received this frame. The client does the reverse and sends its input before it
    // takes in what arrived.
    SendPing();
    UpdateBroadcastPacket();
    ++dispatching_;
    session_->DeliverEvents(eventTimeBudget_, eventWaitTime_, delivered, waiting);
    --dispatching_;
    FinishDeferredClose();
    // The session is tested before TakeTick, because a handler may have shut the network down
    // during the delivery.
    if (Wire::registeredNet == this && session_ && TakeTick(dt)) PeriodicTickServer();
  } else {
    if (TakeTick(dt)) PeriodicTickClient();
    if (Wire::registeredNet != this || !session_) return;
    ++dispatching_;
    session_->DeliverEvents(eventTimeBudget_, eventWaitTime_, delivered, waiting);
    --dispatching_;
    FinishDeferredClose();
  }
}

void HvxNet::PeriodicTickServer() {
  if (!isHosting_) return;
  if (Level* level = replication_.CurrentLevel()) {
    std::vector<std::uint8_t> payload;
    // The name goes out as a datagram on every tick while there is a level, so a lost one is made
    // up for by the next.
    Wire::PutText(payload, level->GetName());
    Send(Wire::MessageCode(MessageId::LevelName), payload.data(), static_cast<std::uint32_t>(payload.size()), nullptr, false);
  }
  if (Wire::registeredNet == this && isHosting_) SendObjectSyncs();
}

void HvxNet::PeriodicTickClient() {
  if (!roster_.Local() || !isConnected_) return;
  const std::uint32_t id = roster_.Local()->GetID();
  if (Input::Keyboard* keyboard = GetLocalKeyboard()) {
    const void* state = nullptr;
    std::uint32_t size = 0;
    keyboard->GetNetworkState(state, size);
    // Keyboard state is sent only while some key is down; the mouse state below has no such
    // condition. Both payloads are the player's id followed by the raw device state.
    if (keyboard->AnyKey() && state && size > 0) {
      packetBuffer_.clear();
      Wire::PutU32(packetBuffer_, id);
      const auto* bytes = static_cast<const std::uint8_t*>(state);
      packetBuffer_.insert(packetBuffer_.end(), bytes, bytes + size);
      Send(Wire::MessageCode(MessageId::KeyboardState), packetBuffer_.data(), static_cast<std::uint32_t>(packetBuffer_.size()),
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
      Send(Wire::MessageCode(MessageId::MouseState), packetBuffer_.data(), static_cast<std::uint32_t>(packetBuffer_.size()),
           nullptr, false);
    }
  }
}

// ---- Sending -----------------------------------------------------------------------------

bool HvxNet::SendRaw(std::int32_t role, MessageId id, const std::vector<std::uint8_t>& data, const NetAddress& to,
                     std::uint64_t connection) {
  // Needs only a session, neither hosting nor a finished join, and sends over whichever socket
  // role it is given.
  if (!session_) return false;
  return session_->Send(role, Wire::MessageCode(id), data.data(), static_cast<std::uint32_t>(data.size()), to, nullptr,
                        true, connection);
}

bool HvxNet::KeepSent(std::uint32_t id, const void* data, std::uint32_t size, std::uint32_t to, bool reliable) {
  SentMessage message;
  message.id = id;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // A null pointer or a size of zero is kept as a message with an empty payload. In a kept
  // message, to is 0 when a client sends to its server.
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

bool HvxNet::Send(std::uint32_t messageId, const void* data, std::uint32_t size, HvxGroup* group, bool reliable) {
  if (Wire::registeredNet == this && !session_ && attachedForTesting_ && keepSent_) {
    if (!isServer_) return isConnected_ && KeepSent(messageId, data, size, 0, reliable);
    if (!isHosting_) return false;
    for (HvxPlayer* player : (group ? group : roster_.AllPlayers().Get())->GetPlayers())
      if (!player->IsLocal()) KeepSent(messageId, data, size, player->GetID(), reliable);
    return true;
  }
  if (Wire::registeredNet != this || !session_) return false;
  if (!isServer_) {
    if (!isConnected_) return false;
    // A client has a single destination, so the group is ignored here and the message goes to the
    // server.
    return session_->Send(reliable ? kClientStreamRole : kClientDatagramRole, messageId, data, size, serverAddress_);
  }
  if (!isHosting_) return false;
  // One failed send does not stop the rest: the answer is false if at least one failed, and true
  // when there is no remote player to send to. A null group means the whole roster.
  bool all = true;
  for (HvxPlayer* player : (group ? group : roster_.AllPlayers().Get())->GetPlayers()) {
    if (player->IsLocal()) continue;
    if (!session_->Send(reliable ? kServerStreamRole : kServerDatagramRole, messageId, data, size,
                        player->GetAddress(), nullptr, true, player->GetConnection()))
      all = false;
  }
  return all;
}

bool HvxNet::SendToPlayer(std::uint32_t messageId, const void* data, std::uint32_t size, HvxPlayer* player,
                          bool reliable) {
  if (Wire::registeredNet == this && !session_ && attachedForTesting_ && keepSent_) {
    if (isServer_) return isHosting_ && player && KeepSent(messageId, data, size, player->GetID(), reliable);
    return isConnected_ && KeepSent(messageId, data, size, 0, reliable);
  }
  if (Wire::registeredNet != this || !session_) return false;
  if (isServer_) {
    if (!isHosting_ || !player) return false;
    return session_->Send(reliable ? kServerStreamRole : kServerDatagramRole, messageId, data, size,
                          player->GetAddress(), nullptr, true, player->GetConnection());
  }
  if (!isConnected_) return false;
  // On a client the player argument has no effect, which is why SendPingReply can pass null.
  return session_->Send(reliable ? kClientStreamRole : kClientDatagramRole, messageId, data, size, serverAddress_);
}

// ---- Players -----------------------------------------------------------------------------

void HvxNet::AddPlayer(HvxPlayer* player) {
  if (Wire::registeredNet != this || !player) return;
  Core::SmartPtr<HvxPlayer> hold(player);
  // A player of that id is kept already: the game and the other players
  // hear only of players who were added, however often one is announced.
  if (roster_.AllPlayers()->ContainsPlayer(player)) return;
  if (isServer_ && isHosting_) {
    player->GiveRemoteDevices();
    // The record is sent before the player enters the roster, so the players already there hear of
    // the newcomer and the newcomer is not sent its own announcement by this call.
    std::vector<std::uint8_t> record;
    player->WriteRecord(record);
    Send(Wire::MessageCode(MessageId::PlayerInfo), record.data(), static_cast<std::uint32_t>(record.size()), nullptr, true);
  } else if (!isServer_ && player->IsHost() && session_) {
    // The host is stored under the address the stream socket is really connected to, in place of
    // the one in its record.
    NetAddress peer;
    if (session_->GetPeerAddress(kClientStreamRole, peer)) player->SetAddress(peer);
  }
  roster_.AllPlayers()->AddPlayer(player);
  Notify(HVX_NEW NetPlayerMessage(kNetPlayerAdded, player));
}

void HvxNet::EndClientConnection() {
  // Cleared first, so that Send already refuses while the game is being told of the loss.
  isConnected_ = 0;
  if (session_) {
    ++ownCloses_[kClientStreamRole];
    // When the close answers false, the count raised just before is taken back, so it does not
    // stay too high.
    if (!session_->CloseSocket(kClientStreamRole, false)) --ownCloses_[kClientStreamRole];
    session_->CloseSocket(kClientDatagramRole, false);
  }
  Notify(HVX_NEW NetSessionMessage(kNetSessionLost, serverAddress_));
  EndSession();
}

bool HvxNet::DropPlayer(HvxPlayer* player) {
  if (Wire::registeredNet != this || !player) return false;
  // The roster, the groups and the local slot all give up their references below; this one keeps
  // the player usable to the end of the method.
  Core::SmartPtr<HvxPlayer> hold(player);
  const bool local = player->IsLocal();
  const bool host = player->IsHost();
  // The game is told while the player is still in the roster, so the callback can look it up. If
  // the callback shuts the network down, nothing remains to be undone here.
  Notify(HVX_NEW NetPlayerMessage(kNetPlayerRemoved, player));
  if (Wire::registeredNet != this) return true;
  // Removal comes before the farewell message, so that message goes to the remaining players and
  // not to the one leaving.
  roster_.AllPlayers()->RemovePlayer(player->GetID());
  Internal::ForgetLeavingPlayer(roster_.Groups(), player);
  relayShares_.Forget(player->GetID());
  if (isHosting_) {
    std::vector<std::uint8_t> record;
    player->WriteRecord(record);
    Send(Wire::MessageCode(MessageId::PlayerLeft), record.data(), static_cast<std::uint32_t>(record.size()), nullptr, true);
    // A player the game drops is disconnected: its connection, kept while it
    // played, would otherwise hold a slot for nobody.
    if (!local && session_)
      session_->CloseConnection(kServerStreamRole, player->GetAddress(), false, player->GetConnection());
  }
  // On a server the hosting player is both local and host: this block resets the local slot, then
  // the next one ends the hosting. On a client, losing the host ends the connection.
  if (local) {
    if (isConnected_) EndClientConnection();
    roster_.Local().Reset();
  }
  if (host) {
    if (isConnected_) {
      EndClientConnection();
    } else if (isHosting_) {
      isHosting_ = 0;
      if (session_) {
        session_->CloseSocket(kServerDatagramRole, false);
        // The beacon must not go on advertising a session that has ended.
        session_->CloseSocket(kBeaconRole, false);
      }
      Notify(HVX_NEW NetSessionMessage(kNetSessionLost, serverAddress_));
      EndSession();
      // The notification above may have shut the network down, so the session is tested again
      // before the listening is stopped.
      if (Wire::registeredNet == this && session_) {
        ++ownCloses_[kServerStreamRole];
        if (!session_->StopHosting(false)) --ownCloses_[kServerStreamRole];
      }
    }
  }
  return true;
}

bool HvxNet::SendPlayerList(HvxPlayer* newcomer) {
  if (!newcomer) return false;
  bool all = true;
  // A failed record does not stop the others; the answer tells whether every one was sent.
  for (HvxPlayer* player : roster_.AllPlayers()->GetPlayers()) {
    std::vector<std::uint8_t> record;
    player->WriteRecord(record);
    if (!SendToPlayer(Wire::MessageCode(MessageId::PlayerInfo), record.data(), static_cast<std::uint32_t>(record.size()), newcomer,
                      true))
      all = false;
  }
  return all;
}

void HvxNet::SendPing() {
  // Each call starts a new round, with one record of the sending time per remote player, which
  // UpdatePingTime looks up when an answer comes in.
  pingRecords_.clear();
  if (!roster_.Local() || !isHosting_) return;
  packetBuffer_.clear();
  Wire::PutU32(packetBuffer_, roster_.Local()->GetID());
  for (HvxPlayer* player : roster_.AllPlayers()->GetPlayers()) {
    if (player->IsLocal()) continue;
    pingRecords_.push_back({player->GetID(), Core::GetTime()});
    SendToPlayer(Wire::MessageCode(MessageId::Ping), packetBuffer_.data(), static_cast<std::uint32_t>(packetBuffer_.size()), player,
                 false);
  }
}

void HvxNet::SendPingReply() {
  if (!roster_.Local()) return;
  packetBuffer_.clear();
  Wire::PutU32(packetBuffer_, roster_.Local()->GetID());
  SendToPlayer(Wire::MessageCode(MessageId::PingReply), packetBuffer_.data(), static_cast<std::uint32_t>(packetBuffer_.size()),
               nullptr, false);
}

void HvxNet::UpdatePingTime(std::uint32_t playerId, double nowMs) {
  HvxPlayer* player = QueryPlayerByID(playerId);
  if (!player) return;
  for (const PingRecord& record : pingRecords_) {
    if (record.playerId != playerId) continue;
    // nowMs must come from the clock SendPing reads: sent at 1000 and answered at 1040 gives 40. A
    // known player without a record gets 0.
    player->SetPingTime(nowMs - record.sentMs);
    return;
  }
  player->SetPingTime(0.0);
}

bool HvxNet::UpdateBroadcastPacket() {
  if (Wire::registeredNet != this || !isHosting_ || !session_) return false;
  // Update calls this every frame while hosting, so the advertised player count follows the
  // roster.
  const std::vector<std::uint8_t> advertisement = BuildAdvertisement(roster_.AllPlayers()->GetSize());
  session_->UpdateBroadcast(advertisement.data(), static_cast<std::uint32_t>(advertisement.size()));
  return true;
}


std::vector<HvxPlayer*> HvxNet::GetPlayers() const { return roster_.AllPlayers()->GetPlayers(); }

// ---- Text --------------------------------------------------------------------------------

bool HvxNet::SendTextPayload(bool reliable, std::uint32_t groupField, const Core::String& text, HvxGroup* group,
                             HvxPlayer* player, bool echo) {
  // Callers must have checked that there is a local player, whose id is written below without a
  // test. packetBuffer_ is shared by several senders, so its content must be sent before another
  // of them runs.
  packetBuffer_.clear();
  Wire::WriteText(packetBuffer_, roster_.Local()->GetID(), groupField, text);
  const auto size = static_cast<std::uint32_t>(packetBuffer_.size());
  const bool sent = player ? SendToPlayer(Wire::MessageCode(MessageId::Text), packetBuffer_.data(), size, player, reliable)
                           : Send(Wire::MessageCode(MessageId::Text), packetBuffer_.data(), size, group, reliable);
  // The echo follows a full success only: if one recipient of a group failed, Send answers false
  // and the sender's own game is not shown the text.
  if (sent && echo && messageCallback_ && roster_.Local())
    Notify(HVX_NEW NetTextMessage(kNetText, text, roster_.Local().Get()));
  return sent;
}

bool HvxNet::SendTextMessage(bool reliable, const Core::String& text, bool echo) {
  if (!roster_.Local()) return false;
  // The all-players group's own id: a literal would break as soon as a
  // process has built any other group first.
  return SendTextPayload(reliable, roster_.AllPlayers()->GetID(), text, roster_.AllPlayers().Get(), nullptr, echo);
}

bool HvxNet::SendTextMessage(bool reliable, const Core::String& text, HvxGroup* group, bool echo) {
  if (!roster_.Local() || !group) return false;
  return SendTextPayload(reliable, group->GetID(), text, group, nullptr, echo);
}

bool HvxNet::SendTextMessageToPlayer(bool reliable, const Core::String& text, HvxPlayer* player, bool echo) {
  if (!roster_.Local() || !player) return false;
  // A server sends to the player itself. A client's text goes through the
  // server, which must tell a player's id from a group's: the field
  // carries the player mark (a server that does not know it finds no such
  // group and drops the text, as it would a player id it took for a group).
  const std::uint32_t field = isServer_ ? player->GetID() : (kTextToPlayerMark | player->GetID());
  return SendTextPayload(reliable, field, text, nullptr, player, echo);
}

}  // namespace Halvex
