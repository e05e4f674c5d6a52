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

#include "core/Core_Memory.h"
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

class ComparisonScene {
public:
  static constexpr float kScale = 15.0f;
  static constexpr std::uint32_t kIterations = 150;
  static constexpr float kFrame = 1.0f / 60.0f;

  explicit ComparisonScene(const UScene& layout, float gravity = 200.0f) : layout_(layout), gravity_(gravity) {
    Physics2D::PhysicsEngine::SetScale(kScale);
    Physics2D::PhysicsEngine::SetMaximumSimulationStep(0.02f);
    engine_.SetAccuracy(kIterations);
    engine_.SetContactListUpdate(&ContactCallback);
    engine_.SetContactListUpdateData(this);
    width_ = layout.Width();
    for (int i = 0; i < layout.count; ++i) {
      float x = 0.0f;
      float y = 0.0f;
      layout.Place(i, x, y);
      Core::SmartPtr<Physics2D::RigidBody> body(HVX_NEW Physics2D::RigidBody(
          Physics2D::MassProperties(1.0f, 0.0f, Math::Vector2D()), 0, nullptr, nullptr, nullptr));
      body->SetPosition(Math::Vector2D(x, y));
      const std::uint32_t id = engine_.AddRigidBody(body);
      engine_.SetRigidBodyVelocity(id, Math::Vector2D());
      ids_.push_back(id);
    }
  }

  // The frame as the game runs it: gravity, the solve and integration, the
  // contact callback and the second solve.
  void Frame(PhysicsTest::SolveTally* tally = nullptr) {
    for (std::uint32_t id : ids_) {
      Math::Vector2D v;
      engine_.GetRigidBodyVelocity(id, v);
      v.y -= gravity_ * kFrame;
      engine_.SetRigidBodyVelocity(id, v);
    }
    engine_.Update(kFrame);
    if (tally) tally->Add(engine_);
    engine_.PostCollisionUpdate(kFrame);
    if (tally) tally->Add(engine_);
  }

  Physics2D::PhysicsEngine& Engine() { return engine_; }

private:
  Math::Vector2D PositionOf(std::uint32_t id) const { return engine_.GetRigidBody(id)->GetPosition(); }

  static void Add(Physics2D::PhysicsEngine* engine, std::uint32_t id, std::uint32_t other,
                  const Math::Vector2D& normal, const Math::Vector2D& point, const Math::Vector2D& anchor1,
                  const Math::Vector2D& anchor2, float depth) {
    engine->AddContact(id, other, Core::SmartPtr<Physics2D::Contact>(HVX_NEW Physics2D::Contact(
                                      point, normal, anchor1, anchor2, depth, 0.3f, 0.5f, other ? 1 : 0)));
  }

  // A box against a straight side: its two corners on that side.
  static void BoxAgainst(Physics2D::PhysicsEngine* engine, std::uint32_t id, const Math::Vector2D& normal,
                         const Math::Vector2D& a, const Math::Vector2D& b, const Math::Vector2D& p, float depth) {
    Add(engine, id, 0, normal, a, p, Math::Vector2D(), depth);
    Add(engine, id, 0, normal, b, p, Math::Vector2D(), depth);
  }

  void Boxes(Physics2D::PhysicsEngine* engine) const {
    const float h = layout_.half;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      const std::uint32_t id = ids_[i];
      const Math::Vector2D p = positions_[i];
      for (std::size_t j = 0; j < ids_.size(); ++j) {
        const std::uint32_t otherId = ids_[j];
        if (otherId == id) continue;
        const Math::Vector2D q = positions_[j];
        const float overlapX = 2.0f * h - std::abs(p.x - q.x);
        const float overlapY = 2.0f * h - std::abs(p.y - q.y);
        if (overlapX <= 0.0f || overlapY <= 0.0f) continue;
        if (overlapY <= overlapX) {
          const Math::Vector2D n(0.0f, p.y > q.y ? 1.0f : -1.0f);
          const float y = (p.y + q.y) * 0.5f;
          Add(engine, id, otherId, n, Math::Vector2D(std::max(p.x, q.x) - h, y), p, q, overlapY);
          Add(engine, id, otherId, n, Math::Vector2D(std::min(p.x, q.x) + h, y), p, q, overlapY);
        } else {
          const Math::Vector2D n(p.x > q.x ? 1.0f : -1.0f, 0.0f);
          const float x = (p.x + q.x) * 0.5f;
          Add(engine, id, otherId, n, Math::Vector2D(x, std::max(p.y, q.y) - h), p, q, overlapX);
          Add(engine, id, otherId, n, Math::Vector2D(x, std::min(p.y, q.y) + h), p, q, overlapX);
        }
      }
      if (h - p.y > 0.0f) {
        BoxAgainst(engine, id, Math::Vector2D(0.0f, 1.0f), Math::Vector2D(p.x - h, 0.0f),
                   Math::Vector2D(p.x + h, 0.0f), p, h - p.y);
      }
      if (h - p.x > 0.0f) {
        BoxAgainst(engine, id, Math::Vector2D(1.0f, 0.0f), Math::Vector2D(0.0f, p.y - h),
                   Math::Vector2D(0.0f, p.y + h), p, h - p.x);
      }
      if (p.x + h - width_ > 0.0f) {
        BoxAgainst(engine, id, Math::Vector2D(-1.0f, 0.0f), Math::Vector2D(width_, p.y - h),
                   Math::Vector2D(width_, p.y + h), p, p.x + h - width_);
      }
    }
  }

  void Circles(Physics2D::PhysicsEngine* engine) const {
    const float r = layout_.half;
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      const std::uint32_t id = ids_[i];
      const Math::Vector2D p = positions_[i];
      for (std::size_t j = 0; j < ids_.size(); ++j) {
        const std::uint32_t otherId = ids_[j];
        if (otherId == id) continue;
        const Math::Vector2D q = positions_[j];
        const float dx = p.x - q.x;
        const float dy = p.y - q.y;
        const float distance = std::sqrt(dx * dx + dy * dy);
        if (distance >= 2.0f * r || distance <= 0.0f) continue;
        const Math::Vector2D n(dx / distance, dy / distance);
        Add(engine, id, otherId, n, Math::Vector2D((p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f), p, q,
            2.0f * r - distance);
      }
      if (r - p.y > 0.0f) Add(engine, id, 0, Math::Vector2D(0.0f, 1.0f), Math::Vector2D(p.x, 0.0f), p, {}, r - p.y);
      if (r - p.x > 0.0f) Add(engine, id, 0, Math::Vector2D(1.0f, 0.0f), Math::Vector2D(0.0f, p.y), p, {}, r - p.x);
      if (p.x + r - width_ > 0.0f) {
        Add(engine, id, 0, Math::Vector2D(-1.0f, 0.0f), Math::Vector2D(width_, p.y), p, {}, p.x + r - width_);
      }
    }
  }

  // The positions are read once: the pairs would otherwise look each body
  // up by id for every pair, which no collision pass does.
  static void ContactCallback(Physics2D::PhysicsEngine* engine, void* data) {
    ComparisonScene& scene = *static_cast<ComparisonScene*>(data);
    scene.positions_.clear();
    for (std::uint32_t id : scene.ids_) scene.positions_.push_back(scene.PositionOf(id));
    if (scene.layout_.shape == Shape::kBox) {
      scene.Boxes(engine);
    } else {
      scene.Circles(engine);
    }
  }

  UScene layout_;
  float gravity_;
  float width_ = 0.0f;
  Physics2D::PhysicsEngine engine_;
  std::vector<std::uint32_t> ids_;
  std::vector<Math::Vector2D> positions_;
};

}  // namespace PhysicsBench
