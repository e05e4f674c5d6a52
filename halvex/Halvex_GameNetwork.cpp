// The game's network calls and the hand-over of the network object's
// messages to the game's hooks.
#include "halvex/Halvex_Game.h"

#include "halvex/net/Halvex_HvxNet.h"

namespace Halvex {

namespace {
// What the game's own calls pass: a client or host of this many players'
// sessions handing events over for at most 5 ms a frame, waiting at most
// 3 ms when none is queued, 60 periodic ticks a second.
constexpr std::uint32_t kEventTimeBudgetMs = 5;
constexpr std::uint32_t kEventWaitMs = 3;
constexpr std::uint32_t kUpdateRate = 60;
// This and the period below go only to HostSession, so just the hosting path uses them.
constexpr std::uint32_t kBroadcastMode = 1;
constexpr float kBroadcastPeriod = 0.25f;
}  // namespace

// Hands over the network entry points as lambdas without captures: each takes the game it acts on
// as its argument, so the table holds no pointer to a particular game.
void Game::InstallNetworkPart() {
  NetworkPart part;
  part.create = [](Game& game) { game.CreateNetworkEngine(); };
  part.shutdown = [](Game& game) { game.NetworkShutdown(); };
  part.destroy = [](Game& game) { game.DeleteNetworkEngine(); };
  part.rebuildSessions = [](Game& game) { game.RebuildOnlineSessions(); };
  SetNetworkPart(part);
}

void Game::CreateNetworkEngine() {
  network_ = new HvxNet();
  network_->SetLocalInput(GetKeyboard(), GetMouse());
  // Set last, once the local devices are in place, so whoever goes through the link finds a
  // network object that has its input.
  networkLink_ = network_;
}

void Game::DeleteNetworkEngine() {
  // The link is cleared before the delete, so nothing that goes through it meets a half-destroyed
  // object.
  networkLink_ = nullptr;
  delete network_;
  network_ = nullptr;
}

// Refills the list with copies of the broadcasts whose id equals the one NetworkStart stored. Each
// call invalidates the pointers GetOnlineSession gave out.
void Game::RebuildOnlineSessions() {
  onlineSessions_.clear();
  for (const HvxBroadcast& session : network_->broadcasts) {
    if (session.networkID == network_->networkID) onlineSessions_.push_back(session);
  }
}

// Starts as a client, with no session name or password. Whatever ran before is shut down first, so
// a failed Start does not bring it back; the network id is replaced only on success.
bool Game::NetworkStart(const Core::String& networkId) {
  if (!network_) return false;
  network_->NetworkShutdown();
  if (!network_->Start(false, &Game::NetworkMessageCallback, Core::String(), Core::String(), kEventTimeBudgetMs,
                       kEventWaitMs, kUpdateRate, networkBroadcastPort_, networkListenPort_))
    return false;
  network_->networkID = networkId;
  return true;
}

// Restarts the same network object as a host. A refused shutdown, a failed Start or a failed
// HostSession each answers false, and the network id is left as it was.
bool Game::HostNetworkGame(const Core::String& sessionName, const Core::String& playerName,
                           const Core::String& password, std::uint32_t maxPlayers) {
  // Hosting needs an earlier NetworkStart (it set the network id).
  if (!network_ || !network_->NetworkShutdown()) return false;
  if (!network_->Start(true, &Game::NetworkMessageCallback, sessionName, password, kEventTimeBudgetMs, kEventWaitMs,
                       kUpdateRate, networkBroadcastPort_, networkListenPort_))
    return false;
  return network_->HostSession(playerName, maxPlayers, kBroadcastMode, kBroadcastPeriod);
}

bool Game::JoinNetworkGame(const Core::String& playerName, const HvxBroadcast& session, const Core::String& password) {
  return network_ && network_->JoinNetworkGame(playerName, session.GetAddress(), password);
}

bool Game::NetworkShutdown() { return network_ && network_->NetworkShutdown(); }

// Null past the end; otherwise a pointer into the list, good only until RebuildOnlineSessions runs
// again.
const HvxBroadcast* Game::GetOnlineSession(std::uint32_t i) const {
  return i < onlineSessions_.size() ? &onlineSessions_[i] : nullptr;
}

// Only stores the ports: Start receives them in NetworkStart and HostNetworkGame, so a change
// waits for the next of those calls.
void Game::SetNetworkPorts(std::uint16_t broadcastPort, std::uint16_t listenPort) {
  networkBroadcastPort_ = broadcastPort;
  networkListenPort_ = listenPort;
}

// The callback gets no game object, so it looks the game up itself. The type field alone decides
// which message struct a cast assumes, so a case must match the struct its sender builds. Unknown
// types answer true; a join request answers what the game's hook decides.
bool Game::NetworkMessageCallback(NetMessage* message) {
  Game* game = GetInstance();
  if (!game || !message) return false;
  switch (message->type) {
    case kNetSessionHosted:
      game->OnSessionHosted();
      return true;
    case kNetSessionJoined:
      game->OnSessionJoined();
      return true;
    case kNetPlayerJoinRequest:
      return game->OnPlayerJoinRequest(static_cast<NetPlayerMessage*>(message)->player);
    case kNetJoinReply: {
      const auto* data = static_cast<NetDataMessage*>(message);
      std::int32_t code = 0;
      if (data->data) {
        const std::uint8_t* at = data->data;
        // The code is little-endian whatever the machine's byte order: FE FF FF FF gives
        // 0xFFFFFFFE, which is -2. The bytes are widened to unsigned first, because shifting a
        // promoted int left by 24 could run into its sign bit.
        code = static_cast<std::int32_t>(static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                                         static_cast<std::uint32_t>(at[2]) << 16 |
                                         static_cast<std::uint32_t>(at[3]) << 24);
      }
      // Only negative codes reach the hook unchanged; 5 becomes 0, the same value a message
      // without data gives.
      game->OnJoinReply(code > 0 ? 0 : code);
      return true;
    }
    case kNetPlayerAdded:
      game->OnPlayerAdded(static_cast<NetPlayerMessage*>(message)->player);
      return true;
    case kNetPlayerRemoved:
      game->OnPlayerRemoved(static_cast<NetPlayerMessage*>(message)->player);
      return true;
    case kNetText: {
      const auto* text = static_cast<NetTextMessage*>(message);
      game->OnTextMessage(text->sender, text->text);
      return true;
    }
    case kNetData: {
      const auto* data = static_cast<NetDataMessage*>(message);
      game->OnDataMessage(data->sender, data->value, data->size, data->data);
      return true;
    }
    case kNetSessionLost: {
      HvxNet* network = game->GetNetworkEngine();
      // The role is read once, before the hook, so both client steps agree even if the hook
      // changes it. The net objects go first, so the hook runs after their removal, and listening
      // resumes only when it has returned.
      const bool client = network && !network->IsServer();
      if (client) network->RemoveAllNetObjects();
      game->OnSessionLost();
      if (client) network->ListenForBroadcasts();
      return true;
    }
    default:
      return true;
  }
}

}  // namespace Halvex
