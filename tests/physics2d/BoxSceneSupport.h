#pragma once
// Axis-aligned boxes on a ground line, with a small stand-in for the
// collision pass and a copy of the game's contact callback: every
// overlapping pair gives one contact per contact point from each side
// (restitution 0.3, friction 0.5), a box below the ground line one contact
// per bottom corner against the static body. Bodies have inertia 0, as all
// of the game's do, so boxes never turn and overlaps of rectangles suffice.
// Shared by the integration tests and the step benchmark; the comparison
// benchmark's scene adds walls and circles to it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/Core_Memory.h"
#include "physics2d/Physics2D_PhysicsEngine.h"

namespace PhysicsTest {

// What the frames' solves did, summed over both solves of every frame: the
// rows times the nominal sweeps, and the row updates actually run (a group
// of rows stops sweeping once a sweep changes nothing).
struct SolveTally {
  std::uint64_t nominalRowSweeps = 0;
  std::uint64_t rowUpdates = 0;
  std::uint64_t solves = 0;

  void Add(Physics2D::PhysicsEngine& engine) {
    const auto& solver = engine.GetSolver();
    if (solver.GetRowCount() == 0) return;
    nominalRowSweeps += static_cast<std::uint64_t>(solver.GetRowCount()) * solver.GetIterations();
    rowUpdates += solver.GetLastRowUpdates();
    ++solves;
  }
};

class BoxScene {
public:
  static constexpr float kScale = 15.0f;
  static constexpr std::uint32_t kIterations = 150;
  static constexpr float kFrame = 1.0f / 60.0f;

  // Gravity is the game objects' own: they add it to their velocity every
  // frame through the engine's by-id accessors (which apply the scale).
  explicit BoxScene(float halfSize = 16.0f, float gravity = 200.0f) : half_(halfSize), gravity_(gravity) {
    // The callback reaches the scene through this pointer: it is never
    // copied or moved.
    Physics2D::PhysicsEngine::SetScale(kScale);
    Physics2D::PhysicsEngine::SetMaximumSimulationStep(0.02f);
    engine_.SetAccuracy(kIterations);
    engine_.SetContactListUpdate(&ContactCallback);
    engine_.SetContactListUpdateData(this);
  }

  std::uint32_t AddBox(float x, float y) {
    Core::SmartPtr<Physics2D::RigidBody> body(HVX_NEW Physics2D::RigidBody(
        Physics2D::MassProperties(1.0f, 0.0f, Math::Vector2D()), 0, nullptr, nullptr, nullptr));
    body->SetPosition(Math::Vector2D(x, y));
    const std::uint32_t id = engine_.AddRigidBody(body);
    engine_.SetRigidBodyVelocity(id, Math::Vector2D());
    ids_.push_back(id);
    return id;
  }

  // A pyramid of rows, resting on the ground, each box on two below it.
  void AddPyramid(int boxes) {
    int row = 0;
    int placed = 0;
    int base = 1;
    while (base * (base + 1) / 2 < boxes) ++base;
    while (placed < boxes) {
      const int inRow = base - row;
      for (int i = 0; i < inRow && placed < boxes; ++i, ++placed) {
        const float x = (2.0f * half_ + 1.0f) * (i + 0.5f * row);
        AddBox(x, half_ + 2.0f * half_ * row);
      }
      ++row;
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
  const std::vector<std::uint32_t>& Ids() const { return ids_; }
  Physics2D::RigidBody* Body(std::uint32_t id) const { return engine_.GetRigidBody(id).Get(); }
  float Half() const { return half_; }
  float Gravity() const { return gravity_; }

  BoxScene(const BoxScene&) = delete;
  BoxScene& operator=(const BoxScene&) = delete;
  virtual ~BoxScene() = default;

protected:
  // The contacts of one frame; the positions of the bodies are read.
  virtual void AddContacts(Physics2D::PhysicsEngine* engine) {
    for (std::size_t i = 0; i < ids_.size(); ++i) AddBoxContacts(engine, i);
  }

  // Body i as a box: against every box it overlaps, and the ground line.
  void AddBoxContacts(Physics2D::PhysicsEngine* engine, std::size_t i) const {
    const float h = half_;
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
        const float sign = p.y > q.y ? 1.0f : -1.0f;
        const float y = (p.y + q.y) * 0.5f;
        const float left = std::max(p.x, q.x) - h;
        const float right = std::min(p.x, q.x) + h;
        AddContactPoints(engine, id, otherId, Math::Vector2D(0.0f, sign), Math::Vector2D(left, y),
                         Math::Vector2D(right, y), p, q, overlapY);
      } else {
        const float sign = p.x > q.x ? 1.0f : -1.0f;
        const float x = (p.x + q.x) * 0.5f;
        const float bottom = std::max(p.y, q.y) - h;
        const float top = std::min(p.y, q.y) + h;
        AddContactPoints(engine, id, otherId, Math::Vector2D(sign, 0.0f), Math::Vector2D(x, bottom),
                         Math::Vector2D(x, top), p, q, overlapX);
      }
    }
    const float depth = h - p.y;  // ground line y = 0
    if (depth > 0.0f) {
      AddContactPoints(engine, id, 0, Math::Vector2D(0.0f, 1.0f), Math::Vector2D(p.x - h, 0.0f),
                       Math::Vector2D(p.x + h, 0.0f), p, Math::Vector2D(), depth);
    }
  }

  static void AddContact(Physics2D::PhysicsEngine* engine, std::uint32_t id, std::uint32_t other,
                         const Math::Vector2D& normal, const Math::Vector2D& point, const Math::Vector2D& anchor1,
                         const Math::Vector2D& anchor2, float depth) {
    engine->AddContact(id, other, Core::SmartPtr<Physics2D::Contact>(HVX_NEW Physics2D::Contact(
                                      point, normal, anchor1, anchor2, depth, 0.3f, 0.5f, other ? 1 : 0)));
  }

  // Two points of one contact (a box's side against another side).
  static void AddContactPoints(Physics2D::PhysicsEngine* engine, std::uint32_t id, std::uint32_t other,
                               const Math::Vector2D& normal, const Math::Vector2D& a, const Math::Vector2D& b,
                               const Math::Vector2D& anchor1, const Math::Vector2D& anchor2, float depth) {
    for (const Math::Vector2D& point : {a, b}) AddContact(engine, id, other, normal, point, anchor1, anchor2, depth);
  }

  const std::vector<Math::Vector2D>& Positions() const { return positions_; }

private:
  // The positions are read once: the pairs would otherwise look each body
  // up by id for every pair, which no collision pass does.
  static void ContactCallback(Physics2D::PhysicsEngine* engine, void* data) {
    BoxScene& scene = *static_cast<BoxScene*>(data);
    scene.positions_.clear();
    for (std::uint32_t id : scene.ids_) scene.positions_.push_back(scene.Body(id)->GetPosition());
    scene.AddContacts(engine);
  }

  float half_;
  float gravity_;
  Physics2D::PhysicsEngine engine_;
  std::vector<std::uint32_t> ids_;
  std::vector<Math::Vector2D> positions_;
};

}  // namespace PhysicsTest
