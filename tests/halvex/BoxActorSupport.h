#pragma once
// A 20 x 20 box around its origin outlined by four segments (user ids 1-4),
// shared by the game-object tests, the game-update benchmark and the script
// fuzz target (which adds a circle of radius 5 at the centre); and the
// heap-made builder actor of the saved-game tests and benchmark.

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_HvxRect.h"
#include "math/Math_Vector2D.h"

namespace HalvexTest {

struct BoxActor {
  Collision2D::CollisionFrame frame;
  Collision2D::CollisionAnimation animation;
  Collision2D::CollisionActor actor;
  explicit BoxActor(bool withCircle = false) {
    frame.SetBoundingRectangle(Collision2D::HvxRect(10, -10, 10, -10), true);
    const Math::Vector2D bl(-10, -10), br(10, -10), tr(10, 10), tl(-10, 10);
    frame.AddLineSegment(bl, br, 1, true);
    frame.AddLineSegment(br, tr, 2, true);
    frame.AddLineSegment(tr, tl, 3, true);
    frame.AddLineSegment(tl, bl, 4, true);
    if (withCircle) frame.AddCircle(Math::Vector2D(0, 0), 5, 5, true);
    animation.AddCollisionFrame(&frame);
    actor.AddCollisionAnimation(&animation);
  }
  ~BoxActor() {
    // The frame and animation are members: keep the actor from reaching them.
    animation.frames.clear();
    actor.animations.clear();
  }
};

// A builder's actor as the game receives one: a 20 x 20 box whose floor and
// roof are segments (user ids 1 and 2), made with new and handed over whole.
inline Collision2D::CollisionActor* NewBoxActor() {
  auto* frame = new Collision2D::CollisionFrame();
  frame->SetBoundingRectangle(Collision2D::HvxRect(10, -10, 10, -10), true);
  frame->AddLineSegment(Math::Vector2D(-10, -10), Math::Vector2D(10, -10), 1, true);
  frame->AddLineSegment(Math::Vector2D(10, 10), Math::Vector2D(-10, 10), 2, true);
  auto* animation = new Collision2D::CollisionAnimation();
  animation->AddCollisionFrame(frame);
  auto* actor = new Collision2D::CollisionActor();
  actor->AddCollisionAnimation(animation);
  return actor;
}

}  // namespace HalvexTest
