/*
 * Builds, saves and loads the collision shapes of sprites, nested as actor, animation and frame. A
 * frame's Set and Add methods work out all four flip variants up front, so a lookup only has to
 * pick one. Save writes a count before each list, and Load reads the same order back. Each Load
 * gathers its records in locals and moves them into the members only after the last read
 * succeeded, so a broken stream leaves the object as it was. Loaded animations and frames sit in
 * two lists, one of raw pointers for lookup and one of unique_ptr that owns them.
 */
#include "collision2d/Collision_CollisionActor.h"

#include <utility>

#include "core/Core_File.h"

namespace Collision2D {

// --- CollisionFrame ------------------------------------------------------

void CollisionFrame::SetBoundingRectangle(const HvxRect& r, bool flipVariants) {
  rectangles[kNoFlip] = r;
  if (!flipVariants) {
    rectangles[kHVFlip] = r;
    rectangles[kHFlip] = r;
    rectangles[kVFlip] = r;
    return;
  }
  // Negating an axis swaps its two sides, so every variant stays well-formed.
  rectangles[kHVFlip] = HvxRect(-r.bottom, -r.right, -r.left, -r.top);
  // The arguments run top, left, right, bottom. With top 2, left 1, right 5 and bottom 8 this
  // gives 2, -5, -1, 8: the old right side becomes the new left.
  rectangles[kHFlip] = HvxRect(r.top, -r.right, -r.left, r.bottom);
  rectangles[kVFlip] = HvxRect(-r.bottom, r.left, r.right, -r.top);
}

void CollisionFrame::AddLineSegment(const Math::Vector2D& first, const Math::Vector2D& second,
                                    std::uint32_t userId, bool flipVariants) {
  auto shape = std::make_unique<DynamicCollisionLineSegment>();
  const Math::LineSegment2D noFlip(first, second);
  // Without flipVariants all four entries stay as this unflipped segment, so a lookup by variant
  // is valid either way.
  shape->variants.fill(noFlip);
  if (flipVariants) {
    // Mirrored segments also swap their ends, which keeps the front side
    // mirrored with the shape for a single flip.
    shape->variants[kHVFlip] = Math::LineSegment2D(Math::Vector2D(-second.x, -second.y), Math::Vector2D(-first.x, -first.y));
    // For (0, 0) to (4, 1) this gives (-4, 1) to (0, 0).
    shape->variants[kHFlip] = Math::LineSegment2D(Math::Vector2D(-second.x, second.y), Math::Vector2D(-first.x, first.y));
    shape->variants[kVFlip] = Math::LineSegment2D(Math::Vector2D(second.x, -second.y), Math::Vector2D(first.x, -first.y));
  }
  shape->userId = userId;
  lineSegments.push_back(std::move(shape));
}

void CollisionFrame::AddCircle(const Math::Vector2D& centre, float radius, std::uint32_t userId, bool flipVariants) {
  auto shape = std::make_unique<DynamicCollisionCircle>();
  shape->variants.fill(Math::Circle2D(centre, radius));
  if (flipVariants) {
    shape->variants[kHVFlip] = Math::Circle2D(Math::Vector2D(-centre.x, -centre.y), radius);
    shape->variants[kHFlip] = Math::Circle2D(Math::Vector2D(-centre.x, centre.y), radius);
    shape->variants[kVFlip] = Math::Circle2D(Math::Vector2D(centre.x, -centre.y), radius);
  }
  shape->userId = userId;
  circles.push_back(std::move(shape));
}

void CollisionFrame::AddHotSpot(const Math::Vector2D& point, bool flipVariants) {
  auto shape = std::make_unique<DynamicCollisionHotSpot>();
  shape->variants.fill(point);
  if (flipVariants) {
    shape->variants[kHVFlip] = Math::Vector2D(-point.x, -point.y);
    shape->variants[kHFlip] = Math::Vector2D(-point.x, point.y);
    shape->variants[kVFlip] = Math::Vector2D(point.x, -point.y);
  }
  hotSpots.push_back(std::move(shape));
}

void CollisionFrame::Clear() {
  lineSegments.clear();
  circles.clear();
  hotSpots.clear();
}

namespace {

template <class T>
void SaveList(Core::File& file, const std::vector<std::unique_ptr<T>>& list) {
  Core::WriteU32(file, static_cast<std::uint32_t>(list.size()));
  for (const auto& entry : list) entry->Save(file);
}

template <class T>
bool LoadList(Core::File& file, std::vector<std::unique_ptr<T>>& list) {
  const std::uint32_t count = file.ReadCount(kMaxShapesPerFrame, T::kStreamSize);
  // Checked before reserve, so a count from a failed stream does not size the list.
  if (file.Failed()) return false;
  list.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<T>();
    // A failed entry leaves list half filled; CollisionFrame::Load passes local lists and drops
    // them.
    if (!entry->Load(file)) return false;
    list.push_back(std::move(entry));
  }
  return true;
}

template <class T>
void AppendAll(std::vector<std::unique_ptr<T>>& to, std::vector<std::unique_ptr<T>>& from) {
  for (auto& entry : from) to.push_back(std::move(entry));
}

}  // namespace

void CollisionFrame::Save(Core::File& file) const {
  for (const HvxRect& r : rectangles) r.Save(file);
  SaveList(file, lineSegments);
  SaveList(file, circles);
  SaveList(file, hotSpots);
}

bool CollisionFrame::Load(Core::File& file) {
  std::array<HvxRect, kFlipVariantCount> loadedRectangles{};
  for (HvxRect& r : loadedRectangles) r.Load(file);
  std::vector<std::unique_ptr<DynamicCollisionLineSegment>> loadedSegments;
  std::vector<std::unique_ptr<DynamicCollisionCircle>> loadedCircles;
  std::vector<std::unique_ptr<DynamicCollisionHotSpot>> loadedHotSpots;
  // The lists must be read in the order Save writes them, and || stops at the first failure.
  // file.Failed() comes first and covers the four rectangles together, as their reads are not
  // checked one by one.
  if (file.Failed() || !LoadList(file, loadedSegments) || !LoadList(file, loadedCircles) ||
      !LoadList(file, loadedHotSpots)) {
    return false;
  }
  rectangles = loadedRectangles;
  AppendAll(lineSegments, loadedSegments);
  AppendAll(circles, loadedCircles);
  AppendAll(hotSpots, loadedHotSpots);
  return true;
}

// --- CollisionAnimation --------------------------------------------------

CollisionAnimation::~CollisionAnimation() = default;

void CollisionAnimation::Save(Core::File& file) const {
  Core::WriteU32(file, static_cast<std::uint32_t>(frames.size()));
  // A null entry is written as an empty frame, so the positions of later frames survive. After
  // loading, that entry is a real frame and GetFrame no longer answers null for it.
  for (const CollisionFrame* frame : frames) {
    if (frame) {
      frame->Save(file);
    } else {
      CollisionFrame().Save(file);  // keeps the count honest
    }
  }
}

bool CollisionAnimation::Load(Core::File& file) {
  const std::uint32_t count = file.ReadCount(kMaxFramesPerAnimation, CollisionFrame::kMinStreamSize);
  if (file.Failed()) return false;
  std::vector<std::unique_ptr<CollisionFrame>> loaded;
  loaded.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto frame = std::make_unique<CollisionFrame>();
    if (!frame->Load(file)) return false;
    loaded.push_back(std::move(frame));
  }
  for (auto& frame : loaded) {
    // get() has to come before the move, which empties frame. The object itself stays at its
    // address, so the raw pointer holds while loadedFrames_ owns it.
    frames.push_back(frame.get());
    loadedFrames_.push_back(std::move(frame));
  }
  return true;
}

// --- CollisionActor ------------------------------------------------------

CollisionActor::~CollisionActor() = default;

// A null entry in animations ends the lookup in the same way as an index past the list.
CollisionFrame* CollisionActor::FindFrame(std::uint32_t animation, std::uint32_t frame) const {
  const CollisionAnimation* entry = GetAnimation(animation);
  return entry ? entry->GetFrame(frame) : nullptr;
}

void CollisionActor::Save(Core::File& file) const {
  Core::WriteU32(file, static_cast<std::uint32_t>(animations.size()));
  for (const CollisionAnimation* animation : animations) {
    if (animation) {
      animation->Save(file);
    } else {
      Core::WriteU32(file, 0);  // an empty animation
    }
  }
}

bool CollisionActor::Load(Core::File& file) {
  // 4 is the size of the smallest animation record, a frame count of zero, which is also what Save
  // writes for a null entry.
  const std::uint32_t count = file.ReadCount(kMaxAnimationsPerActor, 4);
  if (file.Failed()) return false;
  std::vector<std::unique_ptr<CollisionAnimation>> loaded;
  loaded.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto animation = std::make_unique<CollisionAnimation>();
    if (!animation->Load(file)) return false;
    loaded.push_back(std::move(animation));
  }
  for (auto& animation : loaded) {
    animations.push_back(animation.get());
    loadedAnimations_.push_back(std::move(animation));
  }
  return true;
}

}  // namespace Collision2D
