#pragma once
// A player of a network session, as every machine of the session knows it.

#include <cstdint>
#include <vector>

#include "core/Core_Object.h"
#include "core/Core_String.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "network/Network_NetAddress.h"

namespace Halvex {

// A player of a session. The server gives every admitted player a remote
// keyboard and mouse that the player's input messages feed.
class HvxPlayer : public Core::Object {
public:
  HvxPlayer();
  HvxPlayer(const Core::String& name, bool local, bool host, const Network::NetAddress& address);
  ~HvxPlayer() override;

  const Core::String& GetName() const { return name_; }
  std::uint32_t GetID() const { return id_; }
  void SetID(std::uint32_t id) { id_ = id; }
  bool IsLocal() const { return isLocal_ != 0; }
  bool IsHost() const { return isHost_ != 0; }
  double GetPingTime() const { return pingTime_; }
  void SetPingTime(double ms) { pingTime_ = ms; }
  bool IsSynchronised() const { return synchronised_ != 0; }
  void SetSynchronised(bool value) { synchronised_ = value ? 1 : 0; }
  const Network::NetAddress& GetAddress() const { return address_; }
  void SetAddress(const Network::NetAddress& address) { address_ = address; }
  // On a host, the session's number of the connection the player joined
  // on: what is sent to the player, and the player's leave, go to that
  // connection only, never to a later one from the same address and port.
  // 0 for the host's own player and on a client.
  std::uint64_t GetConnection() const { return connection_; }
  void SetConnection(std::uint64_t number) { connection_ = number; }
  // The host's own player reads the application's devices; everyone else
  // the remote ones (null on a client).
  Input::Keyboard* GetKeyboard() const;
  Input::Mouse* GetMouse() const;
  void GiveRemoteDevices();

  // The player record of the wire: u32 id, u8 host flag, the 16-byte socket
  // address, the name NUL-terminated (22 bytes plus the name).
  std::uint32_t GetRecordSize() const;
  void WriteRecord(std::vector<std::uint8_t>& out) const;

private:
  Core::SmartPtr<Input::Keyboard> keyboard_;
  Core::SmartPtr<Input::Mouse> mouse_;
  Core::String name_;
  std::uint32_t id_ = 0;
  std::uint8_t isLocal_ = 0;
  std::uint8_t isHost_ = 0;
  Network::NetAddress address_;
  std::uint64_t connection_ = 0;
  std::uint8_t synchronised_ = 0;
  double pingTime_ = 0.0;
};

}  // namespace Halvex
