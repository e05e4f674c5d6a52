#pragma once
// Change stamps of the scene graph. Every new value of a node's world
// transformation or current box takes the next number, so a number names
// one value of one node: whoever kept the number of what it read last
// knows, without comparing anything, whether that value changed since.
// The scene graph is updated on one thread.

#include <cstdint>

namespace Engine::Internal {

inline std::uint64_t lastChangeStamp = 0;

inline std::uint64_t NextChangeStamp() { return ++lastChangeStamp; }

}  // namespace Engine::Internal
