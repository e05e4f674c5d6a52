#pragma once
// Small shared vocabulary of the collision library: the owner value that hit
// records carry, the no-id marker, flip variants, the engine-wide sub-step
// bound and the limits that bound everything read from a stream.

#include <cstdint>

namespace Collision2D {

// The owning game object's identity, opaque to this library. It must hold a
// pointer on 64-bit systems; it is never streamed.
using OwnerValue = std::uintptr_t;

// Marks a hit record's own-shape user id fields as "no id".
inline constexpr std::uint32_t kNoUserId = 192038273u;

// Order of the four prepared variants of every collision shape.
enum FlipVariant : int { kNoFlip = 0, kHVFlip = 1, kHFlip = 2, kVFlip = 3 };
inline constexpr int kFlipVariantCount = 4;

// The variant a dynamic object uses for its flip flags.
inline FlipVariant SelectFlipVariant(bool hFlip, bool vFlip) {
  if (hFlip && vFlip) return kHVFlip;
  if (hFlip) return kHFlip;
  if (vFlip) return kVFlip;
  return kNoFlip;
}

// Upper bound of a dynamic object's sub-step count, shared by every object
// (default 20). Loading a dynamic object restores the value it was saved
// with.
inline constexpr std::int32_t kDefaultMaximumInterpolationValue = 20;
// Values below 2 make no sub-steps worth the name; values far above this
// turn one fast object into millions of pair tests per frame.
inline constexpr std::int32_t kLowestMaximumInterpolationValue = 2;
inline constexpr std::int32_t kHighestMaximumInterpolationValue = 1000;
extern std::int32_t MaximumInterpolationValue;
// Stores the value when it lies in the accepted range; answers whether it did.
bool SetMaximumInterpolationValue(std::int32_t value);

// Slot limits that follow from the 16-bit code of a collision id.
inline constexpr std::uint32_t kMaxDynamicObjects = 56000;
inline constexpr std::uint32_t kMaxStaticCircles = 2999;
inline constexpr std::uint32_t kMaxStaticLineSegments = 2999;
inline constexpr std::uint32_t kMaxTileMaps = 999;

// Sanity bounds for counts read from a stream. Allocated counts of hit
// arrays are logical (storage follows use), so their bound only keeps the
// arithmetic away from overflow.
inline constexpr std::int32_t kMaxRecordArrayAllocation = 1 << 24;
inline constexpr std::int32_t kMaxGrowthStep = 1024;
inline constexpr std::uint32_t kMaxShapesPerFrame = 4096;
inline constexpr std::uint32_t kMaxFramesPerAnimation = 1u << 16;
inline constexpr std::uint32_t kMaxAnimationsPerActor = 1u << 16;

}  // namespace Collision2D
