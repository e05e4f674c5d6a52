#pragma once
// The game-facing network API. This build carries its whole interface but
// no session: nothing registers an instance, every query answers "no
// network game" and every request is refused, so the game and its layers
// run single-player through the same calls a networked build makes.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"

namespace Core {
class File;
}

namespace Halvex {

class GameObject;
class HvxGroup;

// A network player: its id and the input devices that carry its keys and
// mouse on the server.
class HvxPlayer : public Core::Object {
public:
  explicit HvxPlayer(std::uint32_t id = 0);
  ~HvxPlayer() override;

  std::uint32_t GetID() const { return id_; }
  Input::Keyboard* GetKeyboard() const { return keyboard_.Get(); }
  Input::Mouse* GetMouse() const { return mouse_.Get(); }

private:
  std::uint32_t id_;
  Core::SmartPtr<Input::Keyboard> keyboard_;
  Core::SmartPtr<Input::Mouse> mouse_;
};

// The network identity of a replicated object: the owning player and the
// object's number among that player's objects.
class NetObjectID : public Core::Object {
public:
  NetObjectID(std::uint32_t ownerPlayerId, std::uint32_t objectNumber);
  ~NetObjectID() override;

  std::uint32_t GetOwnerPlayerID() const { return ownerPlayerId_; }
  std::uint32_t GetObjectNumber() const { return objectNumber_; }

private:
  std::uint32_t ownerPlayerId_;
  std::uint32_t objectNumber_;
};

// Holder of an object's network components; empty until replication needs
// them.
class HvxComponentManager : public Core::Object {
public:
  HvxComponentManager();
  ~HvxComponentManager() override;
};

// One session advertisement heard on the network.
struct HvxBroadcast {
  Core::String hostName;   // the session's name
  Core::String networkID;  // the game the session belongs to
  Core::String address;    // the host's address as text
  std::uint16_t port = 0;
  std::uint32_t maxPlayers = 0;
  std::uint32_t players = 0;
  std::uint8_t isPasswordProtected = 0;
  float age = 0.0f;
};

// What the network API hands the game's message callback. Types: 0 session
// hosted, 1 session joined, 2 join question (player), 3 join reply (code),
// 4 player added, 5 player removed (player), 6 text (sender, text), 7 data
// (sender, value, size, data), 8 session lost.
struct NetMessage {
  std::uint32_t type = 0;
  HvxPlayer* player = nullptr;
  std::int32_t code = 0;
  HvxPlayer* sender = nullptr;
  Core::String text;
  std::uint32_t value = 0;
  std::uint32_t size = 0;
  const std::uint8_t* data = nullptr;
};

using NetMessageCallback = bool (*)(const NetMessage& message);

class HvxNet {
public:
  HvxNet();
  virtual ~HvxNet();
  HvxNet(const HvxNet&) = delete;
  HvxNet& operator=(const HvxNet&) = delete;

  bool Start(bool host, NetMessageCallback callback, const Core::String& sessionName, const Core::String& password,
             std::uint32_t connectRetries, std::uint32_t connectTimeout, std::uint32_t updateRate, std::uint16_t port,
             std::uint16_t secondPort);
  bool HostSession(const Core::String& playerName, std::uint32_t maxPlayers, std::uint32_t broadcastMode,
                   float broadcastPeriod);
  bool JoinNetworkGame(const Core::String& playerName, const Core::String& serverAddress,
                       const Core::String& password);
  void ListenForBroadcasts();
  bool NetworkShutdown();

  bool IsNetworkGame() const;
  bool IsServer() const;

  bool Send(std::uint32_t messageId, const void* data, std::uint32_t size, HvxGroup* group, bool reliable);
  void ResetRemoteKeyboards(float dt);
  void Update(float dt);

  void ClearBaseNetObjects();
  void RemoveAllNetObjects();
  GameObject* FindBaseNetObject(const Core::String& baseName) const;
  bool AddNetObject(Core::SmartPtr<GameObject> object, std::uint32_t layerIndex, HvxPlayer* owner);
  bool RemoveNetObject(Core::SmartPtr<GameObject> object);
  HvxPlayer* QueryPlayerByID(std::uint32_t playerId) const;
  HvxPlayer* GetLocalPlayer() const { return nullptr; }

  Core::String networkID;
  std::vector<HvxBroadcast> broadcasts;
};

}  // namespace Halvex
