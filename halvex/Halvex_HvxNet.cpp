#include "halvex/Halvex_HvxNet.h"

#include "halvex/Halvex_GameObject.h"

namespace Halvex {

HvxPlayer::HvxPlayer(std::uint32_t id) : id_(id) {}
HvxPlayer::~HvxPlayer() = default;

NetObjectID::NetObjectID(std::uint32_t ownerPlayerId, std::uint32_t objectNumber)
    : ownerPlayerId_(ownerPlayerId), objectNumber_(objectNumber) {}
NetObjectID::~NetObjectID() = default;

HvxComponentManager::HvxComponentManager() = default;
HvxComponentManager::~HvxComponentManager() = default;

HvxNet::HvxNet() = default;
HvxNet::~HvxNet() = default;

// No session can be created in this build, so a start never succeeds.
bool HvxNet::Start(bool, NetMessageCallback, const Core::String&, const Core::String&, std::uint32_t, std::uint32_t,
                   std::uint32_t, std::uint16_t, std::uint16_t) {
  return false;
}
bool HvxNet::HostSession(const Core::String&, std::uint32_t, std::uint32_t, float) { return false; }
bool HvxNet::JoinNetworkGame(const Core::String&, const Core::String&, const Core::String&) { return false; }
void HvxNet::ListenForBroadcasts() {}
// Nothing is ever registered, so there is nothing to shut down.
bool HvxNet::NetworkShutdown() { return false; }
bool HvxNet::IsNetworkGame() const { return false; }
bool HvxNet::IsServer() const { return false; }
bool HvxNet::Send(std::uint32_t, const void*, std::uint32_t, HvxGroup*, bool) { return false; }
void HvxNet::ResetRemoteKeyboards(float) {}
void HvxNet::Update(float) {}
void HvxNet::ClearBaseNetObjects() {}
void HvxNet::RemoveAllNetObjects() {}
GameObject* HvxNet::FindBaseNetObject(const Core::String&) const { return nullptr; }
bool HvxNet::AddNetObject(Core::SmartPtr<GameObject>, std::uint32_t, HvxPlayer*) { return false; }
bool HvxNet::RemoveNetObject(Core::SmartPtr<GameObject>) { return false; }
HvxPlayer* HvxNet::QueryPlayerByID(std::uint32_t) const { return nullptr; }

}  // namespace Halvex
