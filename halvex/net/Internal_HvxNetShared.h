#pragma once
// What the network object's source files share: the one object started in
// the process and the id counters, kept in one place so that every part hands
// out the same sequence.

#include <cstdint>

#include "halvex/net/Halvex_HvxNet.h"

namespace Halvex::Internal {

// At most one network object is started in a process; the event routines
// act on it.
extern HvxNet* registeredNet;

// Handed out incremented, so that the first of each is 1.
extern std::uint32_t groupCounter;
extern std::uint32_t playerCounter;
extern std::uint32_t netObjectCounter;

inline std::uint32_t MessageCode(HvxNet::MessageId id) { return static_cast<std::uint32_t>(id); }

}  // namespace Halvex::Internal
