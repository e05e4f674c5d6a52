#pragma once
// One dynamic object's hits of the last collision pass, in five arrays of
// pre-built records: bounding-rectangle hits, hits with other dynamic
// objects' shapes, static circle hits, static segment hits and tile-map
// hits. Writers fill UnderConstruction() of an array and then commit it.

#include <cstdint>

#include "collision2d/Collision_RecordArray.h"
#include "collision2d/Collision_Records.h"

namespace Core {
class File;
}

namespace Collision2D {

class CollisionResults {
public:
  static constexpr std::int32_t kInitialRecords = 5;
  static constexpr std::int32_t kInitialTileMapRecords = 20;

  CollisionResults()
      : boundingRectangleHits(kInitialRecords),
        geometricHits(kInitialRecords),
        staticCircleHits(kInitialRecords),
        staticLineSegmentHits(kInitialRecords),
        tileMapHits(kInitialTileMapRecords) {}

  // Start of a new frame: zeroes the used counts and re-marks the own-shape
  // user ids. Contact points, normals and the other values of old records
  // stay as they were.
  void Clear();

  void CommitBoundingRectangleHit() { boundingRectangleHits.Commit(deltaBuffer); }
  void CommitGeometricHit() { geometricHits.Commit(deltaBuffer); }
  void CommitStaticCircleHit() { staticCircleHits.Commit(deltaBuffer); }
  void CommitStaticLineSegmentHit() { staticLineSegmentHits.Commit(deltaBuffer); }
  void CommitTileMapHit() { tileMapHits.Commit(deltaBuffer); }

  // Any committed hit at all.
  bool HasHits() const {
    return boundingRectangleHits.Used() != 0 || geometricHits.Used() != 0 || staticCircleHits.Used() != 0 ||
           staticLineSegmentHits.Used() != 0 || tileMapHits.Used() != 0;
  }

  void Save(Core::File& file) const;
  // Replaces the whole container, or leaves it untouched and fails.
  bool Load(Core::File& file);

  RecordArray<BRECT_C> boundingRectangleHits;
  RecordArray<DGEO_C> geometricHits;
  RecordArray<CIR_C> staticCircleHits;
  RecordArray<LNS_C> staticLineSegmentHits;
  RecordArray<TMAP_C> tileMapHits;
  std::int32_t deltaBuffer = 5;
  std::int32_t tileMapReserve = 20;  // carried along, read by nothing
};

}  // namespace Collision2D
