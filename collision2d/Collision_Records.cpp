/*
 * Writes hit records to a stream and reads them back, field by field, in an order that each Save
 * and its Load must share. Records with a common head run SaveBase or ReadBase first and then
 * handle their own fields. A Load fills a fresh local record, checks the stream and the counts,
 * and assigns the local to itself as its last step. Records that hold arrays stream the used and
 * allocated counts ahead of the entries, because Reset has to shape an array before
 * LoadUsedRecords can fill it.
 */
#include "collision2d/Collision_Records.h"

#include <utility>

#include "collision2d/Internal_Stream.h"
#include "core/Core_File.h"

namespace Collision2D {

namespace {

// deltaBuffer is the step handed to Commit when an entry is added, so a loaded value must lie
// between 1 and kMaxGrowthStep; 0 and negative numbers are turned down.
bool ValidGrowthStep(std::int32_t step) { return step >= 1 && step <= kMaxGrowthStep; }

// Loads the first used records of an array whose shape Reset has set.
template <class T>
bool LoadUsedRecords(Core::File& file, RecordArray<T>& array) {
  for (std::int32_t i = 0; i < array.Used(); ++i) {
    // Stops at the first record that fails. The entries before it are already overwritten, which
    // is why callers pass the arrays of a temporary object.
    if (!array[static_cast<std::size_t>(i)].Load(file)) return false;
  }
  return !file.Failed();
}

template <class T>
void SaveUsedRecords(Core::File& file, const RecordArray<T>& array) {
  for (std::int32_t i = 0; i < array.Used(); ++i) array[static_cast<std::size_t>(i)].Save(file);
}

}  // namespace

// --- COLLISION_C ---------------------------------------------------------

void COLLISION_C::SaveBase(Core::File& file) const {
  Core::WriteU32(file, id);
  Math::WriteVector2D(file, contactPosition);
  Core::WriteF32(file, contactOrientation);
  Core::WriteF32(file, penetrationDistance);
}

// Leaves the failure check to the caller, so call it on a temporary and test Failed() before using
// the values. Each read is a statement of its own, which fixes the order to that of SaveBase.
void COLLISION_C::ReadBase(Core::File& file) {
  id = Core::ReadU32(file);
  contactPosition = Math::ReadVector2D(file);
  contactOrientation = Core::ReadF32(file);
  penetrationDistance = Core::ReadF32(file);
}

void COLLISION_C::Save(Core::File& file) const { SaveBase(file); }

bool COLLISION_C::Load(Core::File& file) {
  COLLISION_C loaded;
  loaded.ReadBase(file);
  if (file.Failed()) return false;
  *this = loaded;
  return true;
}

// --- LNS_C / CIR_C -------------------------------------------------------

void ShapeHitRecord::Save(Core::File& file) const {
  // The base takes 20 bytes, the four slots 24 each and the two closing fields 4 each, which makes
  // the 124 of kStreamSize. All slots are written whatever the count, so the size stays fixed.
  SaveBase(file);
  for (int i = 0; i < kMaxPoints; ++i) {
    Math::WriteVector2D(file, contactPoint[i]);
    Math::WriteVector2D(file, normal[i]);
    Core::WriteU32(file, myCircleUserId[i]);
    Core::WriteU32(file, myLineSegmentUserId[i]);
  }
  Core::WriteI32(file, numberOfIntersectedPoints);
  Core::WriteU32(file, userId);
}

bool ShapeHitRecord::Load(Core::File& file) {
  ShapeHitRecord loaded;
  loaded.ReadBase(file);
  for (int i = 0; i < kMaxPoints; ++i) {
    loaded.contactPoint[i] = Math::ReadVector2D(file);
    loaded.normal[i] = Math::ReadVector2D(file);
    loaded.myCircleUserId[i] = Core::ReadU32(file);
    loaded.myLineSegmentUserId[i] = Core::ReadU32(file);
  }
  loaded.numberOfIntersectedPoints = Core::ReadI32(file);
  loaded.userId = Core::ReadU32(file);
  if (file.Failed()) return false;
  // Readers index the point arrays by this count.
  if (loaded.numberOfIntersectedPoints < 0 || loaded.numberOfIntersectedPoints > kMaxPoints) {
    // Marks the stream as well, so callers further up that test only the stream stop too. A count
    // of 4 passes; 5 or -1 ends here.
    file.SetFailed();
    return false;
  }
  *this = loaded;  // owner comes back as 0
  return true;
}

// --- BRECT_C -------------------------------------------------------------

void BRECT_C::Save(Core::File& file) const {
  Core::WriteU32(file, id);
  rectangleIntersection.Save(file);
  Math::WriteVector2D(file, contactPosition);
  Core::WriteF32(file, contactOrientation);
}

bool BRECT_C::Load(Core::File& file) {
  BRECT_C loaded;
  loaded.id = Core::ReadU32(file);
  loaded.rectangleIntersection.Load(file);
  loaded.contactPosition = Math::ReadVector2D(file);
  loaded.contactOrientation = Core::ReadF32(file);
  if (file.Failed()) return false;
  *this = loaded;
  return true;
}

// --- DGEO_C --------------------------------------------------------------

void DGEO_C::Save(Core::File& file) const {
  SaveBase(file);
  Core::WriteI32(file, lineSegments.Allocated());
  Core::WriteI32(file, lineSegments.Used());
  SaveUsedRecords(file, lineSegments);
  Core::WriteI32(file, circles.Allocated());
  Core::WriteI32(file, circles.Used());
  SaveUsedRecords(file, circles);
  Core::WriteI32(file, deltaBuffer);
}

bool DGEO_C::Load(Core::File& file) {
  DGEO_C loaded;
  loaded.ReadBase(file);
  std::int32_t allocated = 0, used = 0;
  if (!ReadAllocatedAndUsed(file, allocated, used, kMaxRecordArrayAllocation, LNS_C::kStreamSize)) return false;
  // Reset may only see counts that have been accepted. The same two locals serve the circles
  // afterwards, so the segments have to be read completely first.
  loaded.lineSegments.Reset(allocated, used);
  if (!LoadUsedRecords(file, loaded.lineSegments)) return false;
  if (!ReadAllocatedAndUsed(file, allocated, used, kMaxRecordArrayAllocation, CIR_C::kStreamSize)) return false;
  loaded.circles.Reset(allocated, used);
  if (!LoadUsedRecords(file, loaded.circles)) return false;
  loaded.deltaBuffer = Core::ReadI32(file);
  if (file.Failed()) return false;
  if (!ValidGrowthStep(loaded.deltaBuffer)) {
    file.SetFailed();
    return false;
  }
  *this = std::move(loaded);
  return true;
}

// --- TMAP_DATA_BASE / TMAP_DATA ------------------------------------------

void TMAP_DATA_BASE::SaveBase(Core::File& file) const {
  Core::WriteU8(file, id);
  Core::WriteI32(file, cellX);
  Core::WriteI32(file, cellY);
  Core::WriteI32(file, collisionSide);
  Core::WriteI32(file, hotSpotIndex);
}

void TMAP_DATA_BASE::ReadBase(Core::File& file) {
  id = Core::ReadU8(file);
  cellX = Core::ReadI32(file);
  cellY = Core::ReadI32(file);
  collisionSide = Core::ReadI32(file);
  hotSpotIndex = Core::ReadI32(file);
}

void TMAP_DATA_BASE::Save(Core::File& file) const { SaveBase(file); }

bool TMAP_DATA_BASE::Load(Core::File& file) {
  TMAP_DATA_BASE loaded;
  loaded.ReadBase(file);
  if (file.Failed()) return false;
  *this = loaded;
  return true;
}

void TMAP_DATA::Save(Core::File& file) const {
  SaveBase(file);
  Math::WriteVector2D(file, position);
  Math::WriteVector2D(file, normal);
  Core::WriteF32(file, zAngle);
}

bool TMAP_DATA::Load(Core::File& file) {
  TMAP_DATA loaded;
  loaded.ReadBase(file);
  loaded.position = Math::ReadVector2D(file);
  loaded.normal = Math::ReadVector2D(file);
  loaded.zAngle = Core::ReadF32(file);
  if (file.Failed()) return false;
  *this = loaded;
  return true;
}

// --- TMAP_C --------------------------------------------------------------

void TMAP_C::AddNewEntry(const TMAP_DATA& entry) {
  // Commit raises Used(), so the new entry sits at Used() - 1, which is index 0 for the first one.
  newEntries.Commit(deltaBuffer);
  newEntries[static_cast<std::size_t>(newEntries.Used() - 1)] = entry;
}

void TMAP_C::AddStaticEntry(const TMAP_DATA_BASE& entry) {
  staticEntries.Commit(deltaBuffer);
  staticEntries[static_cast<std::size_t>(staticEntries.Used() - 1)] = entry;
}

void TMAP_C::Save(Core::File& file) const {
  SaveBase(file);
  Core::WriteI32(file, deltaBuffer);
  Core::WriteI32(file, newEntries.Used());
  Core::WriteI32(file, staticEntries.Used());
  Core::WriteI32(file, newEntries.Allocated());
  Core::WriteI32(file, staticEntries.Allocated());
  SaveUsedRecords(file, newEntries);
  SaveUsedRecords(file, staticEntries);
}

bool TMAP_C::Load(Core::File& file) {
  TMAP_C loaded;
  loaded.ReadBase(file);
  loaded.deltaBuffer = Core::ReadI32(file);
  const std::int32_t usedNew = Core::ReadI32(file);
  const std::int32_t usedStatic = Core::ReadI32(file);
  const std::int32_t allocatedNew = Core::ReadI32(file);
  const std::int32_t allocatedStatic = Core::ReadI32(file);
  if (file.Failed()) return false;
  // Negative counts are taken as 0 here, because the unsigned cast would turn them into huge
  // numbers; the test below rejects them itself. Three new and two static entries need 3 * 37 + 2
  // * 17 = 145 bytes.
  const std::uint64_t needed = static_cast<std::uint64_t>(usedNew < 0 ? 0 : usedNew) * TMAP_DATA::kStreamSize +
                               static_cast<std::uint64_t>(usedStatic < 0 ? 0 : usedStatic) * TMAP_DATA_BASE::kStreamSize;
  // Used must stay below allocated: 19 of 20 passes, 20 of 20 fails. That also forces allocated to
  // be at least 1, so it needs no lower bound of its own. Comparing the needed bytes with the rest
  // of the stream stops a false count before Reset acts on it.
  if (!ValidGrowthStep(loaded.deltaBuffer) || usedNew < 0 || usedNew >= allocatedNew ||
      allocatedNew > kMaxRecordArrayAllocation || usedStatic < 0 || usedStatic >= allocatedStatic ||
      allocatedStatic > kMaxRecordArrayAllocation || needed > file.Remaining()) {
    file.SetFailed();
    return false;
  }
  loaded.newEntries.Reset(allocatedNew, usedNew);
  if (!LoadUsedRecords(file, loaded.newEntries)) return false;
  loaded.staticEntries.Reset(allocatedStatic, usedStatic);
  if (!LoadUsedRecords(file, loaded.staticEntries)) return false;
  *this = std::move(loaded);
  return true;
}

}  // namespace Collision2D
