#pragma once
// A circle outline drawn as a list of line segments. Never culled; streamed
// as a plain "Engine::Node".

#include <cstdint>
#include <vector>

#include "engine/Engine_Node.h"
#include "math/Math_Color.h"
#include "math/Math_Vector3D.h"

namespace Engine {

class Circle : public Node {
public:
  Circle(float radius, std::uint32_t angleStep);
  Circle(const Circle& other);
  ~Circle() override;

  Core::Object* Clone() const override;
  void Update(float time) override;
  void Render(const Math::Frustum&) override { RenderSelf(); }
  void RenderSelf() override;
  void RenderTree() override { RenderSelf(); }

  // Segments from angle 0 in steps of angleStep degrees up to 360. A step
  // of 0 is taken as 1, so the outline is always finite.
  void BuildOutline(float radius, std::uint32_t angleStep);

  const std::vector<Math::Vector3D>& GetPoints() const { return points_; }
  Math::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  float opacity = 1.0f;

private:
  std::vector<Math::Vector3D> points_;
};

// Draws the point pairs in its list as line segments, under the same rules
// as the circle.
class Lines : public Node {
public:
  Lines();
  // Copies the points only: colour and opacity start at their defaults.
  Lines(const Lines& other);
  ~Lines() override;

  Core::Object* Clone() const override;
  void Update(float time) override;
  void Render(const Math::Frustum&) override { RenderSelf(); }
  void RenderSelf() override;
  void RenderTree() override { RenderSelf(); }

  void AddLine(const Math::Vector3D& start, const Math::Vector3D& end);
  // Indices that name no segment are ignored (set) or give null (get).
  void SetLineStart(std::uint32_t index, const Math::Vector3D& point);
  void SetLineEnd(std::uint32_t index, const Math::Vector3D& point);
  Math::Vector3D* GetLineStart(std::uint32_t index);
  Math::Vector3D* GetLineEnd(std::uint32_t index);
  std::uint32_t GetLineCount() const { return static_cast<std::uint32_t>(points_.size() / 2); }

  const std::vector<Math::Vector3D>& GetPoints() const { return points_; }
  Math::Color color{1.0f, 1.0f, 1.0f, 1.0f};
  float opacity = 1.0f;

private:
  std::vector<Math::Vector3D> points_;
};

}  // namespace Engine
