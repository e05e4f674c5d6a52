#pragma once
// What the network API tells the game: sessions hosted, joined and lost,
// players asking to join, added and removed, text and data.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "network/Network_NetAddress.h"

namespace Halvex {

class HvxPlayer;

// What the network API hands the game. The plain pointers a message holds
// are valid only during the callback.
enum NetMessageType : std::uint32_t {
  kNetSessionHosted = 0,
  kNetSessionJoined = 1,
  kNetPlayerJoinRequest = 2,
  kNetJoinReply = 3,
  kNetPlayerAdded = 4,
  kNetPlayerRemoved = 5,
  kNetText = 6,
  kNetData = 7,
  kNetSessionLost = 8,
};

class NetMessage : public Core::Object {
public:
  explicit NetMessage(std::uint32_t type) : type(type) {}
  ~NetMessage() override;
  std::uint32_t type;
};

class NetSessionMessage : public NetMessage {
public:
  NetSessionMessage(std::uint32_t type, const Network::NetAddress& address) : NetMessage(type), address(address) {}
  Network::NetAddress address;
};

class NetPlayerMessage : public NetMessage {
public:
  NetPlayerMessage(std::uint32_t type, HvxPlayer* player) : NetMessage(type), player(player) {}
  HvxPlayer* player;
};

class NetTextMessage : public NetMessage {
public:
  NetTextMessage(std::uint32_t type, const Core::String& text, HvxPlayer* sender)
      : NetMessage(type), text(text), sender(sender) {}
  Core::String text;
  HvxPlayer* sender;
};

class NetDataMessage : public NetMessage {
public:
  NetDataMessage(std::uint32_t type, std::uint32_t value, std::uint32_t size, const std::uint8_t* data,
                 HvxPlayer* sender)
      : NetMessage(type), value(value), size(size), data(data), sender(sender) {}
  std::uint32_t value;
  std::uint32_t size;
  const std::uint8_t* data;
  HvxPlayer* sender;
};

// The answer matters only for a join question (true admits the player).
using NetMessageCallback = bool (*)(NetMessage* message);

}  // namespace Halvex
