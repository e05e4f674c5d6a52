#pragma once
// A session's advertisement as a client heard it: what a game lists to
// join.

#include <cstdint>

#include "core/Core_String.h"
#include "network/Network_NetAddress.h"

namespace Halvex {

// One session advertisement as a client heard it.
struct HvxBroadcast {
  Core::String hostName;   // the session's name
  Core::String networkID;  // the game the session belongs to
  Network::NetAddress address;  // the server's stream address: join there
  std::uint32_t maxPlayers = 0;
  std::uint32_t players = 0;
  float age = 0.0f;
  std::uint8_t isPasswordProtected = 0;

  const Core::String& GetHostName() const { return hostName; }
  const Core::String& GetNetworkID() const { return networkID; }
  Network::NetAddress GetAddress() const { return address; }
  std::uint32_t GetSessionMaxPlayers() const { return maxPlayers; }
  std::uint32_t GetSessionPlayersNumber() const { return players; }
  bool IsPasswordProtected() const { return isPasswordProtected != 0; }
};

}  // namespace Halvex
