/*
 * Prepares a moving body for one collision pass and carries it through copying and streaming.
 * Attaching an actor picks a frame and sizes the world-shape lists; Update then looks the frame up
 * again by the stored indices, derives motion and sub-step count from the old and new pose, and
 * places shapes and rectangles at both. The old pose has to last until the pass has read it, so
 * PostUpdate comes after the pass. Interpolated poses are served from small matrix caches keyed by
 * exact input bits. Load builds a separate object and moves it in only once the whole record has
 * been accepted.
 */
#include "collision2d/Collision_DynamicObject.h"

#include <bit>
#include <cmath>
#include <utility>

#include "collision2d/Internal_Numeric.h"
#include "collision2d/Internal_ShapeStream.h"
#include "core/Core_File.h"
#include "math/Math_Matrix3x3.h"

namespace Collision2D {

// One value for the whole process: Update caps each object's sub-steps with it, Save writes it
// into every object's record, and a successful Load overwrites it.
std::int32_t MaximumInterpolationValue = kDefaultMaximumInterpolationValue;

// Both ends of the range are accepted, so 2 and 1000 pass while 1 and 1001 leave the old value in
// force.
bool SetMaximumInterpolationValue(std::int32_t value) {
  if (value < kLowestMaximumInterpolationValue || value > kHighestMaximumInterpolationValue) return false;
  MaximumInterpolationValue = value;
  return true;
}

namespace {

// The world placement of a local point at pose (p, a): p + c + R(a)(q - c),
// built as T(p + c) R(a) T(-c).
Math::Matrix3x3 PoseTransform(const Math::Vector2D& p, float a, const Math::Vector2D& c) {
  // The rightmost factor acts first: move the pivot to the origin, turn, then move to p + c. With
  // p = (10, 0), c = (2, 0) and a = 90, the point (3, 0) becomes (1, 0), then (0, 1), then (12,
  // 1). The pivot itself lands on p + c at any angle.
  return Math::TranslationMatrix3x3(p + c) * Math::RotationMatrix3x3(a) * Math::TranslationMatrix3x3(-c);
}

// Whether two poses are the same to the bit, so that one placement matrix
// serves both.
bool SamePose(const Math::Vector2D& p, float a, const Math::Vector2D& q, float b) {
  // Comparing bits is stricter than comparing floats for 0.0 and -0.0, which count as different,
  // and it lets a NaN match an identical NaN. A mismatch costs only a second matrix.
  return std::bit_cast<std::uint32_t>(p.x) == std::bit_cast<std::uint32_t>(q.x) &&
         std::bit_cast<std::uint32_t>(p.y) == std::bit_cast<std::uint32_t>(q.y) &&
         std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

Math::LineSegment2D Place(const Math::Matrix3x3& m, const Math::LineSegment2D& s) {
  return Math::LineSegment2D(m * s.points[0], m * s.points[1]);
}

// The radius is kept because a pose only turns and shifts; a matrix with scale would need it
// adjusted.
Math::Circle2D Place(const Math::Matrix3x3& m, const Math::Circle2D& c) {
  return Math::Circle2D(m * c.center, c.radius);
}

Math::Vector2D Place(const Math::Matrix3x3& m, const Math::Vector2D& p) { return m * p; }

template <class Shape>
void EnsureSize(std::vector<Shape>& list, std::size_t count) {
  // Lists grow but do not shrink, so entries past count survive from a richer frame. Readers must
  // take the count from the frame, not from the list's size.
  if (list.size() < count) list.resize(count);
}

// Points each local entry at the chosen variant of the frame's shapes.
template <class Local, class Primitive>
void SelectVariants(std::vector<const Local*>& local, const std::vector<std::unique_ptr<Primitive>>& shapes,
                    FlipVariant variant) {
  if (local.size() < shapes.size()) local.resize(shapes.size(), nullptr);
  // These pointers refer to variants held inside the frame's primitives, so they last only as long
  // as the frame's shapes do.
  for (std::size_t i = 0; i < shapes.size(); ++i) local[i] = &shapes[i]->GetVariant(variant);
}

// Places the first count local shapes at the two poses.
template <class Shape>
void PlaceShapes(const std::vector<const Shape*>& local, std::size_t count, const Math::Matrix3x3& oldPose,
                 const Math::Matrix3x3& newPose, std::vector<Shape>& oldList, std::vector<Shape>& newList,
                 std::vector<Shape>& stepList) {
  EnsureSize(oldList, count);
  EnsureSize(newList, count);
  // The step list is only given room here; its entries keep their former values, since placing
  // them depends on a sub-step that Update does not know.
  EnsureSize(stepList, count);
  for (std::size_t i = 0; i < count; ++i) {
    oldList[i] = Place(oldPose, *local[i]);
    newList[i] = Place(newPose, *local[i]);
  }
}

template <class Primitive>
const std::vector<std::unique_ptr<Primitive>>& EmptyList() {
  // The getters return references, so the empty list must outlive the call. A static gives one
  // shared list for each primitive type.
  static const std::vector<std::unique_ptr<Primitive>> empty;
  return empty;
}

}  // namespace

DynamicObject::DynamicObject() : MainCollisionObject(kKindDynamicObject) {}

DynamicObject::DynamicObject(LoadTag) : MainCollisionObject(kKindDynamicObject) {}

// The script slots and the core base start afresh instead of being copied. The local shape
// pointers, matrix caches and collision results are also left out; the next Update fills the
// pointers again, and the caches refill on demand.
DynamicObject::DynamicObject(const DynamicObject& source)
    : ScriptSlots(),
      MainCollisionObject(kKindDynamicObject),
      Core::Base(),
      slot(0),
      zCollision(source.zCollision),
      oldPosition(source.oldPosition),
      position(source.position),
      stepPosition(source.stepPosition),
      center(source.center),
      oldOrientation(source.oldOrientation),
      orientation(source.orientation),
      auxPosition(source.auxPosition),
      auxOrientation(source.auxOrientation),
      deltaPosition(source.deltaPosition),
      deltaOrientation(source.deltaOrientation),
      stepDeltaPosition(source.stepDeltaPosition),
      stepDeltaOrientation(source.stepDeltaOrientation),
      updateOnIdle(source.updateOnIdle),
      moved(source.moved),
      interpolationSteps(source.interpolationSteps),
      cellRange(source.cellRange),
      candidates(source.candidates),
      candidateCapacity(source.candidateCapacity),
      collisionType(source.collisionType),
      collisionThickness(source.collisionThickness),
      boundingRectangleCheckingTileMap(source.boundingRectangleCheckingTileMap) {
  owner = source.owner;
  for (int z = 0; z < kStreamedCanCollid; ++z) canCollid[z] = source.canCollid[z];
  // This attaches frame (0, 0) and builds new world lists from the actor. The indices copied below
  // take effect at the next Update, so until then the copy's current frame and rectangles are
  // those of (0, 0).
  if (source.collisionActor) AddCollisionData(source.collisionActor, 0, 0);
  animationIndex = source.animationIndex;
  frameIndex = source.frameIndex;
  hFlip = source.hFlip;
  vFlip = source.vFlip;
}

const std::vector<std::unique_ptr<DynamicCollisionLineSegment>>& DynamicObject::GetLineSegments() const {
  return currentCollisionFrame ? currentCollisionFrame->lineSegments : EmptyList<DynamicCollisionLineSegment>();
}

const std::vector<std::unique_ptr<DynamicCollisionCircle>>& DynamicObject::GetCircles() const {
  return currentCollisionFrame ? currentCollisionFrame->circles : EmptyList<DynamicCollisionCircle>();
}

const std::vector<std::unique_ptr<DynamicCollisionHotSpot>>& DynamicObject::GetHotSpots() const {
  return currentCollisionFrame ? currentCollisionFrame->hotSpots : EmptyList<DynamicCollisionHotSpot>();
}

// Each kind of shape is judged separately, so the three winners may be different frames. If one
// frame has 3 segments and 1 circle and another has 2 segments and 4 circles, 3 segment entries
// come from the first and 4 circle entries from the second. A kind found in no frame adds nothing.
void DynamicObject::AppendWorldShapes(const CollisionActor& actor) {
  // The richest frame of each kind; a later frame wins only with strictly
  // more shapes.
  const CollisionFrame* mostSegments = nullptr;
  const CollisionFrame* mostCircles = nullptr;
  const CollisionFrame* mostHotSpots = nullptr;
  std::size_t segmentCount = 0, circleCount = 0, hotSpotCount = 0;
  for (const CollisionAnimation* animation : actor.animations) {
    if (!animation) continue;
    for (const CollisionFrame* frame : animation->frames) {
      if (!frame) continue;
      if (frame->lineSegments.size() > segmentCount) {
        segmentCount = frame->lineSegments.size();
        mostSegments = frame;
      }
      if (frame->circles.size() > circleCount) {
        circleCount = frame->circles.size();
        mostCircles = frame;
      }
      if (frame->hotSpots.size() > hotSpotCount) {
        hotSpotCount = frame->hotSpots.size();
        mostHotSpots = frame;
      }
    }
  }
  if (mostSegments) {
    for (const auto& shape : mostSegments->lineSegments) {
      // The values are unflipped local coordinates and serve as fillers: what matters is the
      // number of entries. Update overwrites the old and current ones with placed shapes.
      const Math::LineSegment2D& s = shape->GetVariant(kNoFlip);
      oldLineSegments.push_back(s);
      currentLineSegments.push_back(s);
      stepLineSegments.push_back(s);
    }
  }
  if (mostCircles) {
    for (const auto& shape : mostCircles->circles) {
      const Math::Circle2D& c = shape->GetVariant(kNoFlip);
      oldCircles.push_back(c);
      currentCircles.push_back(c);
      stepCircles.push_back(c);
    }
  }
  if (mostHotSpots) {
    for (const auto& shape : mostHotSpots->hotSpots) {
      const Math::Vector2D& p = shape->GetVariant(kNoFlip);
      oldHotSpots.push_back(p);
      currentHotSpots.push_back(p);
      stepHotSpots.push_back(p);
    }
  }
}

// All nine lists are emptied together, which keeps old, current and step lists of a kind equally
// long when entries are appended again.
void DynamicObject::ClearWorldShapes() {
  oldLineSegments.clear();
  currentLineSegments.clear();
  stepLineSegments.clear();
  oldCircles.clear();
  currentCircles.clear();
  stepCircles.clear();
  oldHotSpots.clear();
  currentHotSpots.clear();
  stepHotSpots.clear();
}

// A null actor detaches the object and leaves it without a current frame. When no frame is found,
// the four rectangles keep their previous values. Calling this twice appends a second set of
// entries, which is why SetCollisionActor clears first.
void DynamicObject::AddCollisionData(CollisionActor* actor, std::uint32_t animation, std::uint32_t frame) {
  collisionActor = actor;
  currentCollisionFrame = actor ? actor->FindFrame(animation, frame) : nullptr;
  if (currentCollisionFrame) {
    // The rectangle is still in local space and unflipped; Update replaces the old, current and
    // swept ones with placed versions.
    const HvxRect& r = currentCollisionFrame->rectangles[kNoFlip];
    oldBoundingRectangle = r;
    currentBoundingRectangle = r;
    sweptBoundingRectangle = r;
    stepBoundingRectangle = r;
  }
  if (actor) AppendWorldShapes(*actor);
}

// The frame chosen here holds until the next Update, which looks it up again from animationIndex
// and frameIndex. Set those as well if the choice is to last.
void DynamicObject::SetCollisionActor(CollisionActor* actor, std::uint32_t animation, std::uint32_t frame) {
  ClearWorldShapes();
  AddCollisionData(actor, animation, frame);
}

void DynamicObject::Update() {
  // 1. The frame; without one the object sits this pass out.
  currentCollisionFrame = collisionActor ? collisionActor->FindFrame(animationIndex, frameIndex) : nullptr;
  // Returning before the results are cleared means that hits, candidates, moved and the deltas
  // still hold the values of the last pass that had a frame.
  if (!currentCollisionFrame) return;
  const CollisionFrame& frame = *currentCollisionFrame;

  // 2. A new frame of hits.
  collisionResults.Clear();

  // 3. Moved; a NaN orientation counts as a change.
  moved = (oldPosition.x != position.x || oldPosition.y != position.y || !(orientation == oldOrientation)) ? 1 : 0;

  // 4. This frame's motion.
  deltaPosition = position - oldPosition;
  // Angles are subtracted as they stand, without wrapping: going from 350 to 10 degrees is a turn
  // of -340, not of 20.
  deltaOrientation = orientation - oldOrientation;

  // 5. Sub-steps: the larger of the distance in units and the turn in
  // degrees, halves going up, all in single precision.
  const float distance = deltaPosition.Length() + 0.5f;
  // Adding a half before truncation rounds to the nearest whole step. A move of (3, 4) has length
  // 5 and gives 5.5; a turn of 7.6 degrees gives 8.1, which is larger, so the object takes 8
  // steps.
  const float turn = std::fabs(deltaOrientation) + 0.5f;
  std::int32_t steps = TruncateToInt(distance > turn ? distance : turn);
  // An object at rest reaches 0.5, which truncates to 0. Raising it to 1 keeps the reciprocal
  // below finite.
  if (steps < 1) steps = 1;
  if (steps > MaximumInterpolationValue) steps = MaximumInterpolationValue;
  interpolationSteps = steps;

  // 6. One reciprocal, then products.
  const float inverseSteps = 1.0f / static_cast<float>(steps);
  // In the example of 8 steps the reciprocal is 0.125, so each step moves (0.375, 0.5) and turns
  // 0.95 degrees.
  stepDeltaPosition = deltaPosition * inverseSteps;
  stepDeltaOrientation = deltaOrientation * inverseSteps;

  // 7, 8. The frame's shapes and rectangle in the flip variant.
  const FlipVariant variant = SelectFlipVariant(hFlip != 0, vFlip != 0);
  SelectVariants(localLineSegments, frame.lineSegments, variant);
  SelectVariants(localCircles, frame.circles, variant);
  SelectVariants(localHotSpots, frame.hotSpots, variant);
  localBoundingRectangle = frame.rectangles[variant];

  // 9. Rectangles turn about the local origin, not about the centre.
  TransformRectangle(localBoundingRectangle, oldBoundingRectangle, oldPosition, oldOrientation);
  TransformRectangle(localBoundingRectangle, currentBoundingRectangle, position, orientation);
  // Both rectangles must be placed before this, because the swept one is formed from them.
  Union(oldBoundingRectangle, currentBoundingRectangle, sweptBoundingRectangle);

  // 10. World shapes at the two poses; shapes turn about the centre.
  // Most objects stand still: their poses are one pose, built once.
  const Math::Matrix3x3 oldPose = PoseTransform(oldPosition, oldOrientation, center);
  const Math::Matrix3x3 newPose = SamePose(position, orientation, oldPosition, oldOrientation)
                                      ? oldPose
                                      : PoseTransform(position, orientation, center);
  // The frame's own counts are passed because the local lists may be longer and hold pointers from
  // an earlier frame at their end.
  PlaceShapes(localLineSegments, frame.lineSegments.size(), oldPose, newPose, oldLineSegments, currentLineSegments,
              stepLineSegments);
  PlaceShapes(localCircles, frame.circles.size(), oldPose, newPose, oldCircles, currentCircles, stepCircles);
  // Adding the delta back can round differently from position itself. In single precision, going
  // from 100000000 to 1 gives a delta of -100000000, and the sum is 0 instead of 1. This is the
  // translation PositionAt computes at t = 1, so hot spots get a matrix of their own whenever the
  // bits differ.
  const Math::Vector2D hotSpotPosition = oldPosition + deltaPosition;
  const float hotSpotOrientation = oldOrientation + deltaOrientation;
  const Math::Matrix3x3 hotSpotPose = SamePose(hotSpotPosition, hotSpotOrientation, position, orientation)
                                          ? newPose
                                          : PoseTransform(hotSpotPosition, hotSpotOrientation, center);
  PlaceShapes(localHotSpots, frame.hotSpots.size(), oldPose, hotSpotPose, oldHotSpots, currentHotSpots,
              stepHotSpots);

  // 11. The broad phase fills the candidates again.
  candidates.clear();
}

// Call this after the pass has used PositionAt, which starts from the old pose. The deltas stay as
// Update left them, and an object that is not moved again compares as unmoved in the next Update.
void DynamicObject::PostUpdate() {
  oldPosition = position;
  oldOrientation = orientation;
}

void DynamicObject::ResetOldPose() {
  oldPosition = position;
  oldOrientation = orientation;
  if (currentCollisionFrame) {
    TransformRectangle(currentCollisionFrame->rectangles[kNoFlip], currentBoundingRectangle, position, orientation);
  }
  // With both poses equal these differences are zero for finite values, so PositionAt gives the
  // same pose for every t. The per-step deltas are not touched and wait for the next Update.
  deltaPosition = position - oldPosition;
  deltaOrientation = orientation - oldOrientation;
}

// The search is linear, so a slot offered several times in a pass is still paired once.
void DynamicObject::AddCandidate(std::uint32_t candidate) {
  for (std::uint32_t entry : candidates) {
    if (entry == candidate) return;
  }
  candidates.push_back(candidate);
  // The logical capacity grows as soon as the count reaches it, so the count stays below it: with
  // capacity 5, the fifth candidate raises it to 10. Load rejects records that break this rule.
  if (static_cast<std::int32_t>(candidates.size()) >= candidateCapacity) {
    candidateCapacity += kCandidateGrowth;
    candidates.reserve(static_cast<std::size_t>(candidateCapacity));
  }
}

namespace {
std::uint32_t Bits(float value) { return std::bit_cast<std::uint32_t>(value); }
}  // namespace

const Math::Matrix3x3& DynamicObject::Rotation(float degrees) const {
  // The valid flag is needed because the initial key 0 is also the bit pattern of 0.0 degrees. The
  // three pose caches share this one matrix, and the next call with another angle overwrites it.
  // Although const, the call writes to the object, so it must not run concurrently on one object.
  if (!rotationValid_ || rotationKey_ != Bits(degrees)) {
    rotation_ = Math::RotationMatrix3x3(degrees);
    rotationKey_ = Bits(degrees);
    rotationValid_ = true;
  }
  return rotation_;
}

const Math::Matrix3x3& DynamicObject::BuildPose(CachedPose& cache, const PoseKey& key,
                                                const Math::Vector2D& translation, float degrees) const {
  // The set number is the top four bits of the hash, 0 to 15, so its bit fits the 16-bit masks.
  const int set = CachedPose::SetOf(key);
  const std::uint16_t bit = static_cast<std::uint16_t>(1u << set);
  // A set newest bit means way 1 was built last. In an empty set, poses A, B and C go to ways 1, 0
  // and 1, so C replaces A. A lookup hit does not change the order, and a returned reference holds
  // until the second further build in its set.
  const int way = (cache.newest & bit) ? 0 : 1;  // replace the older way
  cache.newest = static_cast<std::uint16_t>(way ? cache.newest | bit : cache.newest & ~bit);
  cache.matrices[set][way] = Math::TranslationMatrix3x3(translation) * Rotation(degrees);
  cache.keys[set][way] = key;
  cache.valid[way] = static_cast<std::uint16_t>(cache.valid[way] | bit);
  return cache.matrices[set][way];
}

// The record has no field tags, so Load must read the same fields in the same order and widths. A
// change here needs the matching change there.
void DynamicObject::Save(Core::File& file) const {
  MainCollisionObject::Save(file);
  Core::WriteU32(file, animationIndex);
  Core::WriteU32(file, frameIndex);
  Core::WriteI32(file, MaximumInterpolationValue);
  Core::WriteU32(file, slot);
  Core::WriteU8(file, zCollision);
  Math::WriteVector2D(file, oldPosition);
  Math::WriteVector2D(file, position);
  Math::WriteVector2D(file, stepPosition);
  Core::WriteF32(file, oldOrientation);
  Core::WriteF32(file, orientation);
  Math::WriteVector2D(file, auxPosition);
  Core::WriteF32(file, auxOrientation);
  Math::WriteVector2D(file, deltaPosition);
  Core::WriteF32(file, deltaOrientation);
  Math::WriteVector2D(file, stepDeltaPosition);
  Core::WriteF32(file, stepDeltaOrientation);
  Core::WriteU8(file, updateOnIdle);
  // Only the list lengths are written, since the pointers mean nothing in another run.
  Core::WriteU32(file, static_cast<std::uint32_t>(localLineSegments.size()));
  Core::WriteU32(file, static_cast<std::uint32_t>(localCircles.size()));
  Core::WriteU32(file, static_cast<std::uint32_t>(localHotSpots.size()));
  localBoundingRectangle.Save(file);
  Core::WriteU8(file, hFlip);
  Core::WriteU8(file, vFlip);
  Core::WriteU8(file, moved);
  Core::WriteI32(file, interpolationSteps);
  for (int z = 0; z < kStreamedCanCollid; ++z) Core::WriteU8(file, canCollid[z]);
  for (std::int32_t value : cellRange) Core::WriteI32(file, value);
  Core::WriteI32(file, candidateCapacity);
  Core::WriteI32(file, static_cast<std::int32_t>(candidates.size()));
  for (std::uint32_t candidate : candidates) Core::WriteU32(file, candidate);
  Core::WriteU8(file, collisionType);
  Core::WriteF32(file, collisionThickness);
  collisionResults.Save(file);
  Core::WriteU8(file, boundingRectangleCheckingTileMap);
}

bool DynamicObject::Load(Core::File& file) {
  DynamicObject loaded{LoadTag()};
  // Used for values that were read properly but are out of range: it marks the stream as failed
  // too, so the caller sees the same state as after a short read.
  auto fail = [&file]() {
    file.SetFailed();
    return false;
  };

  // The base class's Save comes first in the record, and this value stands for its part.
  const std::int32_t loadedKind = Core::ReadI32(file);
  loaded.animationIndex = Core::ReadU32(file);
  loaded.frameIndex = Core::ReadU32(file);
  const std::int32_t maximumSteps = Core::ReadI32(file);
  loaded.slot = Core::ReadU32(file);
  loaded.zCollision = Core::ReadU8(file);
  loaded.oldPosition = Math::ReadVector2D(file);
  loaded.position = Math::ReadVector2D(file);
  loaded.stepPosition = Math::ReadVector2D(file);
  loaded.oldOrientation = Core::ReadF32(file);
  loaded.orientation = Core::ReadF32(file);
  loaded.auxPosition = Math::ReadVector2D(file);
  loaded.auxOrientation = Core::ReadF32(file);
  loaded.deltaPosition = Math::ReadVector2D(file);
  loaded.deltaOrientation = Core::ReadF32(file);
  loaded.stepDeltaPosition = Math::ReadVector2D(file);
  loaded.stepDeltaOrientation = Core::ReadF32(file);
  loaded.updateOnIdle = Core::ReadU8(file);
  const std::uint32_t segmentCount = Core::ReadU32(file);
  const std::uint32_t circleCount = Core::ReadU32(file);
  const std::uint32_t hotSpotCount = Core::ReadU32(file);
  if (file.Failed()) return false;
  // A zero bound would divide by zero in the sub-step split; a slot past the
  // kind's range has no collision id.
  if (loadedKind != kKindDynamicObject || maximumSteps < kLowestMaximumInterpolationValue ||
      maximumSteps > kHighestMaximumInterpolationValue || loaded.slot > kMaxDynamicObjects ||
      segmentCount > kMaxShapesPerFrame || circleCount > kMaxShapesPerFrame || hotSpotCount > kMaxShapesPerFrame) {
    // The limits themselves are accepted, so slot 56000 and 4096 shapes pass. The shape bound also
    // caps the three allocations that follow.
    return fail();
  }
  // Placeholders: the next update points them at the frame's shapes.
  loaded.localLineSegments.assign(segmentCount, nullptr);
  loaded.localCircles.assign(circleCount, nullptr);
  loaded.localHotSpots.assign(hotSpotCount, nullptr);
  if (!loaded.localBoundingRectangle.Load(file)) return false;
  loaded.hFlip = Core::ReadU8(file);
  loaded.vFlip = Core::ReadU8(file);
  loaded.moved = Core::ReadU8(file);
  loaded.interpolationSteps = Core::ReadI32(file);
  for (int z = 0; z < kStreamedCanCollid; ++z) loaded.canCollid[z] = Core::ReadU8(file);
  for (std::int32_t& value : loaded.cellRange) value = Core::ReadI32(file);
  const std::int32_t capacity = Core::ReadI32(file);
  const std::int32_t count = Core::ReadI32(file);
  if (file.Failed()) return false;
  // The count is tested for being negative first, so the widening cast is exact. Count 5 with
  // capacity 5 is refused; with capacity 10 it needs at least 20 bytes left in the file. That
  // stops a corrupt count from causing a resize the stream could not fill.
  if (count < 0 || count >= capacity ||
      capacity > static_cast<std::int32_t>(kMaxDynamicObjects) + kCandidateGrowth ||
      static_cast<std::uint64_t>(count) * 4 > file.Remaining()) {
    return fail();
  }
  loaded.candidateCapacity = capacity;
  loaded.candidates.resize(static_cast<std::size_t>(count));
  for (std::uint32_t& candidate : loaded.candidates) candidate = Core::ReadU32(file);
  loaded.collisionType = Core::ReadU8(file);
  loaded.collisionThickness = Core::ReadF32(file);
  if (file.Failed() || !loaded.collisionResults.Load(file)) return false;
  loaded.boundingRectangleCheckingTileMap = Core::ReadU8(file);
  if (file.Failed()) return false;

  if (loaded.zCollision == 255) loaded.zCollision = 254;  // as the setter keeps it
  *this = std::move(loaded);
  // Set last because it affects every object: a record that fails anywhere above leaves the shared
  // bound alone.
  MaximumInterpolationValue = maximumSteps;
  return true;
}

}  // namespace Collision2D
