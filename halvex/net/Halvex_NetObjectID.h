#pragma once
// What a replicated game object carries of the network: its identity.

#include <cstdint>

#include "core/Core_Object.h"

namespace Halvex {

// The network identity of a replicated object: the owning player and the
// object's number, which the server hands out from one process-wide
// counter.
class NetObjectID : public Core::Object {
public:
  NetObjectID(std::uint32_t ownerPlayerId, std::uint32_t objectNumber);
  ~NetObjectID() override;

  std::uint32_t GetOwnerPlayerID() const { return ownerPlayerId_; }
  std::uint32_t GetObjectNumber() const { return objectNumber_; }
  // Set when the server gave this identity out itself; clear for one read
  // from a record or made for a change of owner.
  bool IsAssignedByServer() const { return assignedByServer_ != 0; }
  void SetAssignedByServer(bool value) { assignedByServer_ = value ? 1 : 0; }

private:
  std::uint32_t ownerPlayerId_;
  std::uint32_t objectNumber_;
  std::uint8_t assignedByServer_ = 0;
};

// Holder of an object's network components; empty until replication needs
// them.
class HvxComponentManager : public Core::Object {
public:
  HvxComponentManager();
  ~HvxComponentManager() override;
};

}  // namespace Halvex
