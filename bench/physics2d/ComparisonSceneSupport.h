#pragma once
// Boxes and circles in a U (a floor line and two walls), for the Box2D
// comparison. The contacts follow the game's model as the pyramid scene's
// do: every overlapping pair gives its contact points once from each side,
// a body against the floor or a wall one contact per point against the
// static body (restitution 0.3, friction 0.5). Boxes give two points per
// touching side, circles one. Bodies have inertia 0, as the game's.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "physics2d/Physics2D_PhysicsEngine.h"
#include "tests/physics2d/BoxSceneSupport.h"

namespace PhysicsBench {

enum class Shape { kBox, kCircle };

// Where the bodies start: columns of boxes one unit apart, or circles in
// staggered rows, all inside a U whose inner width is `width`.
struct UScene {
  Shape shape = Shape::kBox;
  int columns = 10;
  int count = 100;
  float half = 16.0f;  // half side of a box, radius of a circle

  float Pitch() const { return 2.0f * half + 1.0f; }
  float Width() const { return columns * Pitch() + 1.0f + (shape == Shape::kCircle ? half : 0.0f); }
  // The start position of body i.
  void Place(int i, float& x, float& y) const {
    const int row = i / columns;
    const int column = i % columns;
    if (shape == Shape::kBox) {
      x = 1.0f + half + column * Pitch();
      y = half + 2.0f * half * row;
    } else {
      // Staggered rows, each circle just clear of the two below it.
      const float rise = std::sqrt(4.0f * half * half - 0.25f * Pitch() * Pitch()) + 0.5f;
      x = 1.0f + half + column * Pitch() + ((row % 2) ? 0.5f * Pitch() : 0.0f);
      y = half + rise * row;
    }
  }
};

// The U on the box scene: its boxes, floor and contact model, with the two
// walls and the circles added.
class ComparisonScene : public PhysicsTest::BoxScene {
public:
  explicit ComparisonScene(const UScene& layout, float gravity = 200.0f)
      : BoxScene(layout.half, gravity), layout_(layout), width_(layout.Width()) {
    for (int i = 0; i < layout.count; ++i) {
      float x = 0.0f;
      float y = 0.0f;
      layout.Place(i, x, y);
      AddBox(x, y);
    }
  }

private:
  void AddContacts(Physics2D::PhysicsEngine* engine) override {
    if (layout_.shape == Shape::kBox) {
      Boxes(engine);
    } else {
      Circles(engine);
    }
  }

  // A box against a wall: its two corners on that side.
  void Boxes(Physics2D::PhysicsEngine* engine) const {
    const float h = layout_.half;
    for (std::size_t i = 0; i < Ids().size(); ++i) {
      AddBoxContacts(engine, i);
      const std::uint32_t id = Ids()[i];
      const Math::Vector2D p = Positions()[i];
      if (h - p.x > 0.0f) {
        AddContactPoints(engine, id, 0, Math::Vector2D(1.0f, 0.0f), Math::Vector2D(0.0f, p.y - h),
                         Math::Vector2D(0.0f, p.y + h), p, Math::Vector2D(), h - p.x);
      }
      if (p.x + h - width_ > 0.0f) {
        AddContactPoints(engine, id, 0, Math::Vector2D(-1.0f, 0.0f), Math::Vector2D(width_, p.y - h),
                         Math::Vector2D(width_, p.y + h), p, Math::Vector2D(), p.x + h - width_);
      }
    }
  }

  void Circles(Physics2D::PhysicsEngine* engine) const {
    const float r = layout_.half;
    const std::vector<Math::Vector2D>& positions = Positions();
    for (std::size_t i = 0; i < Ids().size(); ++i) {
      const std::uint32_t id = Ids()[i];
      const Math::Vector2D p = positions[i];
      for (std::size_t j = 0; j < Ids().size(); ++j) {
        const std::uint32_t otherId = Ids()[j];
        if (otherId == id) continue;
        const Math::Vector2D q = positions[j];
        const float dx = p.x - q.x;
        const float dy = p.y - q.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance >= 2.0f * r || distance <= 0.0f) continue;
        const Math::Vector2D n(dx / distance, dy / distance);
        AddContact(engine, id, otherId, n, Math::Vector2D((p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f), p, q,
                   2.0f * r - distance);
      }
      if (r - p.y > 0.0f) AddContact(engine, id, 0, Math::Vector2D(0.0f, 1.0f), Math::Vector2D(p.x, 0.0f), p, {}, r - p.y);
      if (r - p.x > 0.0f) AddContact(engine, id, 0, Math::Vector2D(1.0f, 0.0f), Math::Vector2D(0.0f, p.y), p, {}, r - p.x);
      if (p.x + r - width_ > 0.0f) {
        AddContact(engine, id, 0, Math::Vector2D(-1.0f, 0.0f), Math::Vector2D(width_, p.y), p, {}, p.x + r - width_);
      }
    }
  }

  UScene layout_;
  float width_;
};

}  // namespace PhysicsBench
