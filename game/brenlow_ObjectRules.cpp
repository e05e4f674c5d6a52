#include "game/brenlow_ObjectRules.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "halvex/Halvex_Layer.h"

namespace Brenlow {

namespace {

// Even-odd rule over the outline's segments: a ray from the point towards
// +x crosses a closed outline an odd number of times from inside.
bool InsideOutline(const Math::Vector2D& p, const std::vector<Math::LineSegment2D>& outline, std::size_t count) {
  bool inside = false;
  for (std::size_t i = 0; i < count; ++i) {
    const Math::Vector2D& a = outline[i].points[0];
    const Math::Vector2D& b = outline[i].points[1];
    if ((a.y > p.y) == (b.y > p.y)) continue;
    const float x = a.x + (p.y - a.y) / (b.y - a.y) * (b.x - a.x);
    if (x > p.x) inside = !inside;
  }
  return inside;
}

bool PairedInLastPass(const Collision2D::DynamicObject& checker, const Collision2D::DynamicObject& other) {
  const std::vector<std::uint32_t>& candidates = checker.GetCandidates();
  return std::find(candidates.begin(), candidates.end(), other.GetSlot()) != candidates.end();
}

// The world shapes of the last pass: segment ends and circle centres.
std::vector<Math::Vector2D> ShapePoints(const Collision2D::DynamicObject& object) {
  std::vector<Math::Vector2D> points;
  const Collision2D::CollisionFrame& frame = *object.GetCurrentCollisionFrame();
  const std::vector<Math::LineSegment2D>& segments = object.GetCurrentLineSegments();
  const std::vector<Math::Circle2D>& circles = object.GetCurrentCircles();
  for (std::size_t i = 0; i < frame.GetLineSegmentCount() && i < segments.size(); ++i) {
    points.push_back(segments[i].points[0]);
    points.push_back(segments[i].points[1]);
  }
  for (std::size_t i = 0; i < frame.GetCircleCount() && i < circles.size(); ++i) points.push_back(circles[i].center);
  return points;
}

// Whether there are points and all of them lie inside the container's
// closed outline of the last pass.
bool AllWithin(const std::vector<Math::Vector2D>& points, const Collision2D::DynamicObject& container) {
  const std::vector<Math::LineSegment2D>& outline = container.GetCurrentLineSegments();
  const std::size_t count =
      std::min<std::size_t>(container.GetCurrentCollisionFrame()->GetLineSegmentCount(), outline.size());
  if (count < 3 || points.empty()) return false;
  for (const Math::Vector2D& p : points) {
    if (!InsideOutline(p, outline, count)) return false;
  }
  return true;
}

}  // namespace

bool Touches(const Halvex::GameObject& object, const Core::String& name) {
  return object.GetCollisionResults().IsCollidedWithSprite(name, true);
}

bool TouchesObjectSegment(const Halvex::GameObject& object, std::uint32_t userId) {
  return object.GetCollisionResults().IsCollidedWithSpriteLineSegment(userId);
}

bool TouchesStaticSegment(const Halvex::GameObject& object, std::uint32_t userId) {
  return object.GetCollisionResults().IsCollidedWithLineSegment(userId);
}

bool Overlaps(const Halvex::GameObject& object, const Core::String& name) {
  if (Touches(object, name)) return true;
  const Collision2D::DynamicObject* mine = object.GetCollisionObject();
  const Halvex::Layer* layer = object.GetLayer();
  if (!mine || !layer || !mine->GetCurrentCollisionFrame()) return false;
  const std::vector<Math::Vector2D> myPoints = ShapePoints(*mine);
  return layer->FindGameObjectByName(name, [&](Halvex::GameObject* other) {
    const Collision2D::DynamicObject* theirs = other->GetCollisionObject();
    if (other == &object || !theirs || !theirs->GetCurrentCollisionFrame()) return false;
    // Paired by the last pass's broad phase: the groups admit the pair, and
    // both outlines were placed at this frame's poses (an object added since
    // still holds the shapes of its model or of its actor's origin).
    if (!PairedInLastPass(*mine, *theirs) && !PairedInLastPass(*theirs, *mine)) return false;
    return AllWithin(myPoints, *theirs) || AllWithin(ShapePoints(*theirs), *mine);
  }) != nullptr;
}

void SetCanCollide(Halvex::GameObject& object, std::uint8_t z, bool value) {
  if (Collision2D::DynamicObject* dynamic = object.GetCollisionObject()) dynamic->SetCanCollid(z, value ? 1 : 0);
}

void SetCollisionGroup(Halvex::GameObject& object, std::uint8_t z) {
  if (Collision2D::DynamicObject* dynamic = object.GetCollisionObject()) dynamic->SetZCollision(z);
}

void PlayAnimation(Halvex::Sprite& sprite, bool play) {
  if (sprite.GetEngineSprite()) sprite.Play(play);
}

void PauseAnimation(Halvex::Sprite& sprite) {
  if (sprite.GetEngineSprite()) sprite.Pause();
}

void SelectAnimation(Halvex::Sprite& sprite, std::uint32_t index, bool restart) {
  if (sprite.GetEngineSprite()) sprite.SetCurrentAnimationIndex(index, restart);
}

std::uint32_t CurrentAnimation(const Halvex::Sprite& sprite) {
  return sprite.GetEngineSprite() ? sprite.GetCurrentAnimationIndex() : 0;
}

void FadeKilledPart(Halvex::GameObject& part, std::int32_t& dyingFrames) {
  if (dyingFrames == 0) return;
  ++dyingFrames;
  part.SetOpacity(static_cast<float>(static_cast<double>(part.GetOpacity()) - 0.016667));
  if (dyingFrames > 60) part.Destroy();
}

}  // namespace Brenlow
