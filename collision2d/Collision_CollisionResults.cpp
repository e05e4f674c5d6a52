/*
 * Empties, writes and reads back the hits gathered by the collision tests: bounding rectangles,
 * geometric pairs, static circles, static line segments and tile maps. Clearing rewinds the arrays
 * and keeps their records for reuse, so ids left in a record have to be re-marked by hand. Saving
 * and loading share one array layout and must visit the five arrays and then the two integers in
 * the same order.
 */
#include "collision2d/Collision_CollisionResults.h"

#include <utility>

#include "collision2d/Internal_Stream.h"
#include "core/Core_File.h"

namespace Collision2D {

namespace {

void ReMarkShapeHit(ShapeHitRecord& record) {
  record.myCircleUserId.fill(kNoUserId);
  record.myLineSegmentUserId.fill(kNoUserId);
  record.numberOfIntersectedPoints = 0;
}

template <class T>
void SaveArray(Core::File& file, const RecordArray<T>& array) {
  Core::WriteI32(file, array.Allocated());
  Core::WriteI32(file, array.Used());
  for (std::int32_t i = 0; i < array.Used(); ++i) array[static_cast<std::size_t>(i)].Save(file);
}

// Shapes the array first, so each index below used exists before its record is read. A failure
// midway leaves the array partly filled, and the caller has to discard it.
template <class T>
bool LoadArray(Core::File& file, RecordArray<T>& array, std::uint32_t minRecordBytes) {
  std::int32_t allocated = 0, used = 0;
  if (!ReadAllocatedAndUsed(file, allocated, used, kMaxRecordArrayAllocation, minRecordBytes)) return false;
  array.Reset(allocated, used);
  for (std::int32_t i = 0; i < used; ++i) {
    if (!array[static_cast<std::size_t>(i)].Load(file)) return false;
  }
  return !file.Failed();
}

}  // namespace

void CollisionResults::Clear() {
  boundingRectangleHits.ResetUsed();

  // Only the first own-shape id of each entry is re-marked here: the pair
  // tests write the slots they use and the readers stop at the counts.
  // Records no one was handed since the last clear are still as it left
  // them (or new, which reads the same), so only the written ones are
  // visited.
  for (std::size_t i = 0; i < geometricHits.Written(); ++i) {
    DGEO_C& hit = geometricHits[i];
    // With three circle entries written, entries 0 to 2 get their first ids re-marked. The walk
    // must precede ForgetWritten, which drops the bound it runs to.
    for (std::size_t k = 0; k < hit.circles.Written(); ++k) {
      CIR_C& entry = hit.circles[k];
      entry.myCircleUserId[0] = kNoUserId;
      entry.myLineSegmentUserId[0] = kNoUserId;
    }
    for (std::size_t k = 0; k < hit.lineSegments.Written(); ++k) {
      LNS_C& entry = hit.lineSegments[k];
      entry.myCircleUserId[0] = kNoUserId;
      entry.myLineSegmentUserId[0] = kNoUserId;
    }
    hit.circles.ResetUsed();
    hit.circles.ForgetWritten();
    hit.lineSegments.ResetUsed();
    hit.lineSegments.ForgetWritten();
  }
  geometricHits.ResetUsed();
  geometricHits.ForgetWritten();

  for (std::size_t i = 0; i < staticCircleHits.Written(); ++i) ReMarkShapeHit(staticCircleHits[i]);
  staticCircleHits.ResetUsed();
  staticCircleHits.ForgetWritten();
  for (std::size_t i = 0; i < staticLineSegmentHits.Written(); ++i) ReMarkShapeHit(staticLineSegmentHits[i]);
  staticLineSegmentHits.ResetUsed();
  staticLineSegmentHits.ForgetWritten();

  // Tile map hits carry no ids to re-mark here; rewinding their two entry lists is enough.
  for (std::size_t i = 0; i < tileMapHits.Written(); ++i) {
    TMAP_C& hit = tileMapHits[i];
    hit.newEntries.ResetUsed();
    hit.staticEntries.ResetUsed();
  }
  tileMapHits.ResetUsed();
  tileMapHits.ForgetWritten();
}

void CollisionResults::Save(Core::File& file) const {
  SaveArray(file, boundingRectangleHits);
  SaveArray(file, geometricHits);
  SaveArray(file, staticCircleHits);
  SaveArray(file, staticLineSegmentHits);
  SaveArray(file, tileMapHits);
  Core::WriteI32(file, deltaBuffer);
  Core::WriteI32(file, tileMapReserve);
}

// Reads into a local object and moves it in last, so a failed load leaves the current results as
// they were, though the file position has advanced.
bool CollisionResults::Load(Core::File& file) {
  CollisionResults loaded;
  if (!LoadArray(file, loaded.boundingRectangleHits, BRECT_C::kStreamSize)) return false;
  if (!LoadArray(file, loaded.geometricHits, DGEO_C::kMinStreamSize)) return false;
  if (!LoadArray(file, loaded.staticCircleHits, CIR_C::kStreamSize)) return false;
  if (!LoadArray(file, loaded.staticLineSegmentHits, LNS_C::kStreamSize)) return false;
  if (!LoadArray(file, loaded.tileMapHits, TMAP_C::kMinStreamSize)) return false;
  loaded.deltaBuffer = Core::ReadI32(file);
  loaded.tileMapReserve = Core::ReadI32(file);
  if (file.Failed()) return false;
  // Zero and negative steps are refused along with oversized ones. The read itself succeeded, so
  // the file is marked failed by hand.
  if (loaded.deltaBuffer < 1 || loaded.deltaBuffer > kMaxGrowthStep) {
    file.SetFailed();
    return false;
  }
  *this = std::move(loaded);
  return true;
}

}  // namespace Collision2D
