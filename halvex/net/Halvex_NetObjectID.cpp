/*
 * Builds an identity from owner and number, which have no setters; its server mark starts clear.
 */
#include "halvex/net/Halvex_NetObjectID.h"

namespace Halvex {

NetObjectID::NetObjectID(std::uint32_t ownerPlayerId, std::uint32_t objectNumber)
    : ownerPlayerId_(ownerPlayerId), objectNumber_(objectNumber) {}
NetObjectID::~NetObjectID() = default;

HvxComponentManager::HvxComponentManager() = default;
HvxComponentManager::~HvxComponentManager() = default;

}  // namespace Halvex
