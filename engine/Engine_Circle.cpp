/*
 * Two nodes that keep line segments as consecutive point pairs and hand them to the current render
 * queue. Circle computes its pairs from a radius and an angle step, while Lines is given its pairs
 * by the caller. In both, an update only follows the parent's transformation, and rendering passes
 * the point array to SubmitLines.
 */
#include "engine/Engine_Circle.h"

#include "engine/Engine_RenderQueue.h"
#include "math/Math_Matrix4x4.h"

namespace Engine {

namespace {

// Line items point into the node's own array: the queue draws them before
// the frame moves on.
void SubmitLines(const Node& node, const std::vector<Math::Vector3D>& points, const Math::Color& color,
                 float opacity) {
  if (!node.visible || points.empty()) return;
  RenderQueue* queue = RenderQueue::GetCurrent();
  if (!queue) return;
  RenderItem item;
  // The item borrows this storage, so the points must not be added to, rebuilt or destroyed until
  // the queue has drawn it.
  item.vertices = points.data();
  item.vertexCount = static_cast<std::uint32_t>(points.size());
  item.worldMatrix = node.WorldTransformation();
  // The separate opacity replaces the colour's own alpha, which therefore has no effect here.
  item.color = Math::Color(color.r, color.g, color.b, opacity);
  item.primitiveType = Renderer::kLines;
  item.overlay = node.hudObject;
  queue->Submit(item);
}

}  // namespace

Circle::Circle(float radius, std::uint32_t angleStep) { BuildOutline(radius, angleStep); }

Circle::Circle(const Circle& other)
    : Node(other), color(other.color), opacity(other.opacity), points_(other.points_) {}

Circle::~Circle() = default;

Core::Object* Circle::Clone() const { return HVX_NEW Circle(*this); }

void Circle::BuildOutline(float radius, std::uint32_t angleStep) {
  if (angleStep == 0) angleStep = 1;
  points_.clear();
  // Two points for each angle visited: a step of 90 visits 0, 90, 180, 270 and 360, so 10 points.
  points_.reserve(2 * (360 / angleStep + 1));
  Math::Vector3D previous(radius, 0.0f, 0.0f);
  for (std::uint32_t angle = 0; angle <= 360; angle += angleStep) {
    const Math::Vector3D p = Math::RotationMatrixZ(static_cast<float>(angle)) * Math::Vector3D(radius, 0.0f, 0.0f);
    // At angle 0 both points coincide; each later pair starts where the one before ended.
    points_.push_back(previous);
    points_.push_back(p);
    previous = p;
  }
}

void Circle::Update(float) { FollowParentTransformation(); }

void Circle::RenderSelf() { SubmitLines(*this, points_, color, opacity); }

Lines::Lines() = default;

Lines::Lines(const Lines& other) : Node(other), points_(other.points_) {}

Lines::~Lines() = default;

Core::Object* Lines::Clone() const { return HVX_NEW Lines(*this); }

void Lines::Update(float) { FollowParentTransformation(); }

void Lines::RenderSelf() { SubmitLines(*this, points_, color, opacity); }

void Lines::AddLine(const Math::Vector3D& start, const Math::Vector3D& end) {
  points_.push_back(start);
  points_.push_back(end);
}

void Lines::SetLineStart(std::uint32_t index, const Math::Vector3D& point) {
  // Segment i occupies entries 2i and 2i + 1, so segment 3 is entries 6 and 7. Widening before
  // doubling keeps a large index from wrapping in 32 bits.
  if (index < GetLineCount()) points_[2 * static_cast<std::size_t>(index)] = point;
}

void Lines::SetLineEnd(std::uint32_t index, const Math::Vector3D& point) {
  if (index < GetLineCount()) points_[2 * static_cast<std::size_t>(index) + 1] = point;
}

// The pointer leads into the vector, so a later AddLine may invalidate it.
Math::Vector3D* Lines::GetLineStart(std::uint32_t index) {
  return index < GetLineCount() ? &points_[2 * static_cast<std::size_t>(index)] : nullptr;
}

Math::Vector3D* Lines::GetLineEnd(std::uint32_t index) {
  return index < GetLineCount() ? &points_[2 * static_cast<std::size_t>(index) + 1] : nullptr;
}

}  // namespace Engine
