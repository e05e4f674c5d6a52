#pragma once
// What the game, its layers and its objects ask of the network: whether a
// network game runs and on which side, the players that drive objects, the
// objects the server replicates, and the frame's turn. The network object
// answers all of it; the framework reaches it only through this, so that a
// game object needs to know nothing of sessions, groups or messages.

#include <cstdint>

#include "core/Core_Object.h"
#include "core/Core_String.h"

namespace Input {
class Keyboard;
class Mouse;
}  // namespace Input

namespace Halvex {

class GameObject;
class HvxPlayer;

class NetLink {
public:
  virtual ~NetLink() = default;

  virtual bool IsNetworkGame() const = 0;
  virtual bool IsServer() const = 0;

  virtual HvxPlayer* QueryPlayerByID(std::uint32_t playerId) const = 0;
  virtual HvxPlayer* GetLocalPlayer() const = 0;
  // The devices a player drives its objects with (the host's own player's
  // are this machine's); found is false when no player has that id, and a
  // player found may have no device yet.
  struct PlayerDevices {
    bool found = false;
    Input::Keyboard* keyboard = nullptr;
    Input::Mouse* mouse = nullptr;
  };
  virtual PlayerDevices QueryPlayerDevices(std::uint32_t playerId) const = 0;
  // The devices this machine's player uses.
  virtual Input::Keyboard* GetLocalKeyboard() const = 0;
  virtual Input::Mouse* GetLocalMouse() const = 0;

  virtual GameObject* FindBaseNetObject(const Core::String& baseName) const = 0;
  virtual void ClearBaseNetObjects() = 0;
  virtual bool AddNetObject(Core::SmartPtr<GameObject> object, std::uint32_t layerIndex, HvxPlayer* owner) = 0;
  virtual bool RemoveNetObject(Core::SmartPtr<GameObject> object) = 0;
  // A client asks the server for every object it keeps (after a level
  // switch, whose replicas went with the old level).
  virtual bool RequestFullState() = 0;

  // The frame's network turn: remote keyboards start the frame released,
  // then events are handed over and the periodic traffic sent.
  virtual void ResetRemoteKeyboards(float dt) = 0;
  virtual void Update(float dt) = 0;

protected:
  NetLink() = default;
  NetLink(const NetLink&) = default;
  NetLink& operator=(const NetLink&) = default;
};

}  // namespace Halvex
