#pragma once
// The collision body of a moving game object. Its shapes are those of one
// frame of a collision actor in one flip variant, placed at the object's
// pose. Each pass, Update picks the frame and variant, decides whether the
// object moved, splits the motion into sub-steps and builds the world
// shapes and rectangles at the old and the new pose; the narrow phase then
// reads them and writes hits into the results container; PostUpdate makes
// the new pose the old one.

#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_CollisionResults.h"
#include "collision2d/Collision_Common.h"
#include "collision2d/Collision_HvxRect.h"
#include "collision2d/Collision_MainCollisionObject.h"
#include "collision2d/Collision_ScriptSlots.h"
#include "core/Core_Object.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"
#include "math/Math_Matrix3x3.h"
#include "math/Math_Vector2D.h"

namespace Collision2D {

class DynamicObject : public ScriptSlots, public MainCollisionObject, public Core::Base {
public:
  static constexpr std::int32_t kInitialCandidateCapacity = 5;
  static constexpr std::int32_t kCandidateGrowth = 5;
  static constexpr std::int32_t kInitialInterpolationSteps = 10;
  // Entries 0..254 of canCollid travel in streams; 255 is only consulted for
  // statics whose Z byte is 255.
  static constexpr int kStreamedCanCollid = 255;

  // Selects the constructor that a Load follows.
  struct LoadTag {};

  DynamicObject();
  explicit DynamicObject(LoadTag);
  // Copies the settings and pose of source and attaches source's actor at
  // animation 0, frame 0 before taking over its frame indices and flips.
  // The copy starts with empty results and slot 0.
  DynamicObject(const DynamicObject& source);
  DynamicObject& operator=(const DynamicObject&) = delete;
  DynamicObject(DynamicObject&&) = default;
  DynamicObject& operator=(DynamicObject&&) = default;
  virtual ~DynamicObject() = default;

  DynamicObject* Clone() const { return new DynamicObject(*this); }

  // Sets the actor and the frame at these positions (null when past the
  // lists) and appends world-shape entries enough for the actor's richest
  // frame of each kind. animationIndex and frameIndex stay as they are.
  void AddCollisionData(CollisionActor* actor, std::uint32_t animation, std::uint32_t frame);
  // The same after discarding the current world shapes.
  void SetCollisionActor(CollisionActor* actor, std::uint32_t animation, std::uint32_t frame);

  // Per-pass preparation (see the file comment). Without a frame at
  // (animationIndex, frameIndex) the object has no current frame and the
  // update stops there.
  void Update();
  // The new pose becomes the old one.
  void PostUpdate();
  // Places the object without a sweep from its previous place.
  void ResetOldPose();
  // Appends a slot unless present.
  void AddCandidate(std::uint32_t slot);

  // Motion of the frame at fraction t: the interpolated pose applied to p
  // (rotation about the local origin, then translation), the motion alone,
  // and its inverse. A sub-step asks for every shape point at its start and
  // end: each keeps the last two matrices it built (and the sine and cosine
  // of the last angle) and builds again only when the translation or angle
  // it computes differs in some bit, so results are those of building anew.
  Math::Vector2D PositionAt(const Math::Vector2D& p, float t) const {
    return Pose(positionPose_, oldPosition + deltaPosition * t, oldOrientation + deltaOrientation * t) * p;
  }
  Math::Vector2D MotionAt(const Math::Vector2D& p, float t) const {
    return Pose(motionPose_, deltaPosition * t, deltaOrientation * t) * p;
  }
  Math::Vector2D InverseMotionAt(const Math::Vector2D& p, float t) const {
    return Pose(inverseMotionPose_, -(deltaPosition * t), -(deltaOrientation * t)) * p;
  }

  void Save(Core::File& file) const;
  // Reads a saved object in place of this one: actor, frame, centre, owner
  // and world shapes are not in the record and come back empty. Restores
  // MaximumInterpolationValue. On failure nothing changes.
  bool Load(Core::File& file);

  // Accessors.
  void SetZCollision(std::uint8_t z) { zCollision = z == 255 ? 254 : z; }
  std::uint8_t GetZCollision() const { return zCollision; }
  // Positions are given for the pivot; the object keeps its local origin.
  void SetPosition(const Math::Vector2D& p) { position = p - center; }
  void SetOldPosition(const Math::Vector2D& p) { oldPosition = p - center; }
  void SetOrientation(float degrees) { orientation = degrees; }
  void SetOldOrientation(float degrees) { oldOrientation = degrees; }
  // Moves the pivot while the pivot's world position stays.
  void SetCenter(const Math::Vector2D& c) {
    position = position + center - c;
    center = c;
  }
  void SetSlot(std::uint32_t value) { slot = value; }
  std::uint32_t GetSlot() const { return slot; }
  void SetUpdateOnIdle(std::uint8_t value) { updateOnIdle = value; }
  std::uint8_t GetUpdateOnIdle() const { return updateOnIdle; }
  void SetCollisionType(std::uint8_t value) { collisionType = value; }
  std::uint8_t GetCollisionType() const { return collisionType; }
  void SetCollisionThickness(float value) { collisionThickness = value; }
  float GetCollisionThickness() const { return collisionThickness; }
  void SetCanCollid(std::uint8_t z, std::uint8_t value) { canCollid[z] = value; }
  std::uint8_t GetCanCollid(std::uint8_t z) const { return canCollid[z]; }
  void SetCurrentCollisionFrame(std::uint32_t animation, std::uint32_t frame, std::uint8_t h, std::uint8_t v) {
    animationIndex = animation;
    frameIndex = frame;
    hFlip = h;
    vFlip = v;
  }
  void SetBoundingRectangleCheckingTileMap(std::uint8_t value) { boundingRectangleCheckingTileMap = value; }
  std::uint8_t GetBoundingRectangleCheckingTileMap() const { return boundingRectangleCheckingTileMap; }
  void GetCurrentBoundingRectangle(HvxRect& out) const { out = currentBoundingRectangle; }
  CollisionResults* GetCollisionResults() { return &collisionResults; }
  CollisionFrame* GetCurrentCollisionFrame() const { return currentCollisionFrame; }
  CollisionActor* GetCollisionActor() const { return collisionActor; }
  // The current frame's shape lists (empty without a frame).
  const std::vector<std::unique_ptr<DynamicCollisionLineSegment>>& GetLineSegments() const;
  const std::vector<std::unique_ptr<DynamicCollisionCircle>>& GetCircles() const;
  const std::vector<std::unique_ptr<DynamicCollisionHotSpot>>& GetHotSpots() const;
  // World shapes at the new pose; only the current frame's count is valid.
  const std::vector<Math::LineSegment2D>& GetCurrentLineSegments() const { return currentLineSegments; }
  const std::vector<Math::Circle2D>& GetCurrentCircles() const { return currentCircles; }
  const std::vector<Math::Vector2D>& GetCurrentHotSpots() const { return currentHotSpots; }
  // (0, 0) past the list.
  Math::Vector2D GetCurrentHotSpot(std::uint8_t index) const {
    return index < currentHotSpots.size() ? currentHotSpots[index] : Math::Vector2D();
  }
  std::int32_t GetCandidateCapacity() const { return candidateCapacity; }
  std::int32_t GetCandidateCount() const { return static_cast<std::int32_t>(candidates.size()); }
  const std::vector<std::uint32_t>& GetCandidates() const { return candidates; }

  // Fields, in the order of the saved record where they are part of it.
  std::uint32_t slot = 0;
  std::uint8_t zCollision = 0;
  Math::Vector2D oldPosition;
  Math::Vector2D position;
  Math::Vector2D stepPosition;  // written by the narrow phase
  Math::Vector2D center;        // pivot in object space
  float oldOrientation = 0.0f;  // degrees, counter-clockwise
  float orientation = 0.0f;
  Math::Vector2D auxPosition;  // carried along only
  float auxOrientation = 0.0f;
  Math::Vector2D deltaPosition;
  float deltaOrientation = 0.0f;
  Math::Vector2D stepDeltaPosition;
  float stepDeltaOrientation = 0.0f;
  std::uint8_t updateOnIdle = 0;
  CollisionActor* collisionActor = nullptr;           // not owned
  CollisionFrame* currentCollisionFrame = nullptr;    // not owned
  // The current frame's shapes in the chosen flip variant (owned by the
  // frame). Longer than the frame's counts after a switch to a smaller
  // frame; only the frame's count of entries is current.
  std::vector<const Math::LineSegment2D*> localLineSegments;
  std::vector<const Math::Circle2D*> localCircles;
  std::vector<const Math::Vector2D*> localHotSpots;
  HvxRect localBoundingRectangle;
  std::uint32_t animationIndex = 0;
  std::uint32_t frameIndex = 0;
  std::uint8_t hFlip = 0;
  std::uint8_t vFlip = 0;
  HvxRect oldBoundingRectangle{0.0f, 0.0f, 1.0f, 1.0f};
  HvxRect currentBoundingRectangle{0.0f, 0.0f, 1.0f, 1.0f};
  HvxRect sweptBoundingRectangle{0.0f, 0.0f, 1.0f, 1.0f};
  HvxRect stepBoundingRectangle{0.0f, 0.0f, 1.0f, 1.0f};
  // World shapes at the old pose, the new pose and the current sub-step,
  // sized for the actor's richest frame of each kind.
  std::vector<Math::LineSegment2D> oldLineSegments, currentLineSegments, stepLineSegments;
  std::vector<Math::Circle2D> oldCircles, currentCircles, stepCircles;
  std::vector<Math::Vector2D> oldHotSpots, currentHotSpots, stepHotSpots;
  std::uint8_t moved = 0;
  std::int32_t interpolationSteps = kInitialInterpolationSteps;
  std::array<std::uint8_t, 256> canCollid{};  // indexed by the other's Z
  std::array<std::int32_t, 4> cellRange{};    // first/last column, first/last row
  std::vector<std::uint32_t> candidates;       // slots to pair with this pass
  std::int32_t candidateCapacity = kInitialCandidateCapacity;
  std::uint8_t collisionType = 0;  // 0: rectangles only, 1: shapes
  float collisionThickness = 0.0f;
  CollisionResults collisionResults;
  std::uint8_t boundingRectangleCheckingTileMap = 1;

private:
  void AppendWorldShapes(const CollisionActor& actor);
  void ClearWorldShapes();

  // The bit patterns of the inputs a matrix was built from: translation x,
  // y and the angle.
  struct PoseKey {
    std::uint32_t x, y, angle;
    bool operator==(const PoseKey& other) const { return x == other.x && y == other.y && angle == other.angle; }
  };
  // Matrices by their input bits, two ways in each of 16 sets. A pair test
  // asks for the start and end of every sub-step, and each further pair test
  // of the same pass asks for the same poses again: with room for all the
  // sub-steps' poses they are built once per pass, not once per pair.
  struct CachedPose {
    static constexpr int kSets = 16;
    PoseKey keys[kSets][2]{};
    Math::Matrix3x3 matrices[kSets][2];
    std::uint16_t valid[2] = {0, 0};  // bit per set, for each way
    std::uint16_t newest = 0;         // bit per set: which way was built last
    static int SetOf(const PoseKey& key) {
      const std::uint32_t h = key.x * 0x9E3779B1u ^ key.y * 0x85EBCA77u ^ key.angle * 0xC2B2AE3Du;
      return static_cast<int>(h >> 28);
    }
  };
  const Math::Matrix3x3& Rotation(float degrees) const;
  // Translation times rotation, built again only for other input bits.
  const Math::Matrix3x3& Pose(CachedPose& cache, const Math::Vector2D& translation, float degrees) const {
    const PoseKey key{std::bit_cast<std::uint32_t>(translation.x), std::bit_cast<std::uint32_t>(translation.y),
                      std::bit_cast<std::uint32_t>(degrees)};
    const int set = CachedPose::SetOf(key);
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << set);
    if ((cache.valid[0] & bit) && cache.keys[set][0] == key) return cache.matrices[set][0];
    if ((cache.valid[1] & bit) && cache.keys[set][1] == key) return cache.matrices[set][1];
    return BuildPose(cache, key, translation, degrees);
  }
  const Math::Matrix3x3& BuildPose(CachedPose& cache, const PoseKey& key, const Math::Vector2D& translation,
                                   float degrees) const;
  mutable CachedPose positionPose_, motionPose_, inverseMotionPose_;
  mutable std::uint32_t rotationKey_ = 0;
  mutable bool rotationValid_ = false;
  mutable Math::Matrix3x3 rotation_;
};

}  // namespace Collision2D
