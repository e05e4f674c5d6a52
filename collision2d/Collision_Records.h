#pragma once
// Hit records written by the collision passes and read by game code: the
// COLLISION_C family (shape hits, hits between dynamic objects, tile-map
// hits) and the plain rectangle and tile-cell records. Every record streams
// field by field, little-endian; a Load that runs short or meets impossible
// counts fails the stream and leaves the record as it was.

#include <array>
#include <cstdint>

#include "collision2d/Collision_Common.h"
#include "collision2d/Collision_HvxRect.h"
#include "collision2d/Collision_RecordArray.h"
#include "math/Math_Vector2D.h"

namespace Core {
class File;
}

namespace Collision2D {

class COLLISION_C {
public:
  static constexpr std::uint32_t kStreamSize = 20;

  COLLISION_C() = default;
  COLLISION_C(const COLLISION_C&) = default;
  COLLISION_C& operator=(const COLLISION_C&) = default;
  COLLISION_C(COLLISION_C&&) = default;
  COLLISION_C& operator=(COLLISION_C&&) = default;
  virtual ~COLLISION_C() = default;

  virtual void Save(Core::File& file) const;
  virtual bool Load(Core::File& file);

  std::uint32_t id = 0;                 // collision id of the other party
  Math::Vector2D contactPosition;       // this object's position at the contact time
  float contactOrientation = 0.0f;      // degrees
  float penetrationDistance = 0.0f;

protected:
  void SaveBase(Core::File& file) const;
  void ReadBase(Core::File& file);  // reads into this record unconditionally
};

// Layout shared by the hit against a line segment (LNS_C) and the hit
// against a circle (CIR_C) of the other party.
class ShapeHitRecord : public COLLISION_C {
public:
  static constexpr std::uint32_t kStreamSize = 124;
  static constexpr int kMaxPoints = 4;

  void Save(Core::File& file) const override;
  bool Load(Core::File& file) override;

  OwnerValue owner = 0;  // the other object's owner; not streamed
  std::array<Math::Vector2D, kMaxPoints> contactPoint{};
  std::array<Math::Vector2D, kMaxPoints> normal{};
  std::int32_t numberOfIntersectedPoints = 0;  // valid entries of contactPoint/normal
  std::uint32_t userId = 0;                    // the other party's shape
  std::array<std::uint32_t, kMaxPoints> myCircleUserId{kNoUserId, kNoUserId, kNoUserId, kNoUserId};
  std::array<std::uint32_t, kMaxPoints> myLineSegmentUserId{kNoUserId, kNoUserId, kNoUserId, kNoUserId};
};

class LNS_C : public ShapeHitRecord {};
class CIR_C : public ShapeHitRecord {};

// Overlap of two bounding rectangles.
class BRECT_C {
public:
  static constexpr std::uint32_t kStreamSize = 32;

  void Save(Core::File& file) const;
  bool Load(Core::File& file);

  OwnerValue owner = 0;  // not streamed
  std::uint32_t id = 0;
  HvxRect rectangleIntersection;
  Math::Vector2D contactPosition;
  float contactOrientation = 0.0f;
};

// One hit between two dynamic objects with its individual shape contacts.
class DGEO_C : public COLLISION_C {
public:
  static constexpr std::int32_t kInitialEntries = 5;
  static constexpr std::uint32_t kMinStreamSize = COLLISION_C::kStreamSize + 5 * 4;

  DGEO_C() : lineSegments(kInitialEntries), circles(kInitialEntries) {}

  void Save(Core::File& file) const override;
  bool Load(Core::File& file) override;

  void CommitLineSegment() { lineSegments.Commit(deltaBuffer); }
  void CommitCircle() { circles.Commit(deltaBuffer); }

  OwnerValue owner = 0;  // not streamed
  RecordArray<LNS_C> lineSegments;
  RecordArray<CIR_C> circles;
  std::int32_t deltaBuffer = 5;
};

// One tile-map cell hit.
class TMAP_DATA_BASE {
public:
  static constexpr std::uint32_t kStreamSize = 17;

  void Save(Core::File& file) const;
  bool Load(Core::File& file);

  std::uint8_t id = 0;
  std::int32_t cellX = 0;
  std::int32_t cellY = 0;
  std::int32_t collisionSide = 0;
  std::int32_t hotSpotIndex = 0;

protected:
  void SaveBase(Core::File& file) const;
  void ReadBase(Core::File& file);
};

class TMAP_DATA : public TMAP_DATA_BASE {
public:
  static constexpr std::uint32_t kStreamSize = 37;

  void Save(Core::File& file) const;
  bool Load(Core::File& file);

  Math::Vector2D position;
  Math::Vector2D normal;
  float zAngle = 0.0f;
};

// One hit between a dynamic object and a tile map.
class TMAP_C : public COLLISION_C {
public:
  static constexpr std::int32_t kInitialEntries = 20;
  static constexpr std::uint32_t kMinStreamSize = COLLISION_C::kStreamSize + 5 * 4;

  TMAP_C() : newEntries(kInitialEntries), staticEntries(kInitialEntries) {}

  void Save(Core::File& file) const override;
  bool Load(Core::File& file) override;

  // Commit first, then store the value in the entry just committed.
  void AddNewEntry(const TMAP_DATA& entry);
  void AddStaticEntry(const TMAP_DATA_BASE& entry);

  OwnerValue owner = 0;  // the tile map's owner; not streamed
  std::int32_t deltaBuffer = 5;
  RecordArray<TMAP_DATA> newEntries;
  RecordArray<TMAP_DATA_BASE> staticEntries;
};

}  // namespace Collision2D
