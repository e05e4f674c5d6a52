#pragma once
// Collision description of one kind of sprite: per animation and frame the
// frame's bounding rectangle and its shapes (segments, circles, hot spots),
// each in the four flip variants. Dynamic objects point at an actor and pick
// one frame and one variant per game frame.
//
// A frame owns its shapes. Animations and actors only list their frames and
// animations, which the code that built them keeps; what an animation or an
// actor creates itself while loading it owns and deletes.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "collision2d/Collision_Common.h"
#include "collision2d/Collision_DynamicPrimitives.h"
#include "collision2d/Collision_HvxRect.h"
#include "collision2d/Collision_ScriptSlots.h"
#include "core/Core_Object.h"
#include "math/Math_Vector2D.h"

namespace Collision2D {

class CollisionFrame : public ScriptSlots, public Core::Base {
public:
  // Four rectangles and three empty counts.
  static constexpr std::uint32_t kMinStreamSize = 4 * 16 + 3 * 4;

  CollisionFrame() = default;
  CollisionFrame(const CollisionFrame&) = delete;
  CollisionFrame& operator=(const CollisionFrame&) = delete;
  virtual ~CollisionFrame() = default;

  // Sets the NoFlip rectangle and derives the mirrored ones (or copies it
  // into all four when flipVariants is false).
  void SetBoundingRectangle(const HvxRect& r, bool flipVariants);
  void AddLineSegment(const Math::Vector2D& first, const Math::Vector2D& second, std::uint32_t userId,
                      bool flipVariants);
  void AddCircle(const Math::Vector2D& centre, float radius, std::uint32_t userId, bool flipVariants);
  void AddHotSpot(const Math::Vector2D& point, bool flipVariants);
  // Destroys every shape; the rectangles stay.
  void Clear();

  const HvxRect& GetRectangle(FlipVariant variant) const { return rectangles[variant]; }
  std::uint32_t GetLineSegmentCount() const { return static_cast<std::uint32_t>(lineSegments.size()); }
  std::uint32_t GetCircleCount() const { return static_cast<std::uint32_t>(circles.size()); }
  std::uint32_t GetHotSpotCount() const { return static_cast<std::uint32_t>(hotSpots.size()); }

  void Save(Core::File& file) const;
  // Replaces the rectangles and appends the shapes read; on failure the
  // frame is unchanged.
  bool Load(Core::File& file);

  // NoFlip, HVFlip, HFlip, VFlip.
  std::array<HvxRect, kFlipVariantCount> rectangles{};
  std::vector<std::unique_ptr<DynamicCollisionLineSegment>> lineSegments;
  std::vector<std::unique_ptr<DynamicCollisionCircle>> circles;
  std::vector<std::unique_ptr<DynamicCollisionHotSpot>> hotSpots;
};

class CollisionAnimation : public ScriptSlots, public Core::Base {
public:
  CollisionAnimation() = default;
  CollisionAnimation(const CollisionAnimation&) = delete;
  CollisionAnimation& operator=(const CollisionAnimation&) = delete;
  virtual ~CollisionAnimation();

  void AddCollisionFrame(CollisionFrame* frame) { frames.push_back(frame); }
  // Null when index is past the list.
  CollisionFrame* GetFrame(std::uint32_t index) const { return index < frames.size() ? frames[index] : nullptr; }
  std::uint32_t GetFrameCount() const { return static_cast<std::uint32_t>(frames.size()); }

  void Save(Core::File& file) const;
  // Appends the frames read (owned by this animation); on failure nothing
  // is appended.
  bool Load(Core::File& file);

  std::vector<CollisionFrame*> frames;

private:
  std::vector<std::unique_ptr<CollisionFrame>> loadedFrames_;
};

class CollisionActor : public ScriptSlots, public Core::Base {
public:
  CollisionActor() = default;
  CollisionActor(const CollisionActor&) = delete;
  CollisionActor& operator=(const CollisionActor&) = delete;
  virtual ~CollisionActor();

  void AddCollisionAnimation(CollisionAnimation* animation) { animations.push_back(animation); }
  CollisionAnimation* GetAnimation(std::uint32_t index) const {
    return index < animations.size() ? animations[index] : nullptr;
  }
  std::uint32_t GetAnimationCount() const { return static_cast<std::uint32_t>(animations.size()); }
  // The frame at these positions, or null when either is past its list.
  CollisionFrame* FindFrame(std::uint32_t animation, std::uint32_t frame) const;

  void Save(Core::File& file) const;
  // Appends the animations read (owned by this actor); on failure nothing
  // is appended.
  bool Load(Core::File& file);

  std::vector<CollisionAnimation*> animations;

private:
  std::vector<std::unique_ptr<CollisionAnimation>> loadedAnimations_;
};

}  // namespace Collision2D
