// Collision actors built by a script from frames and animations alone: each
// case is built once in C++ and once through the script tables, and the two
// must stream to the same bytes and collide the same way against a probe
// box; what the tables refuse to append.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "collision2d/Collision_CollisionActor.h"
#include "collision2d/Collision_DynamicObject.h"
#include "collision2d/Collision_Records.h"
#include "core/Core_File.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "tests/halvex/BoxActorSupport.h"
#include "tests/halvex/ScriptSupport.h"

namespace {
namespace script_collision_actor_test {

using Collision2D::CollisionActor;
using Collision2D::CollisionAnimation;
using Collision2D::CollisionFrame;
using Collision2D::HvxRect;
using Halvex::GameObject;
using Math::Vector2D;

struct Shape {
  enum Kind { kSegment, kCircle, kHotSpot } kind;
  Vector2D a, b;  // b: the segment's second point
  float radius;
  std::uint32_t userId;
  bool flip;
};

struct FrameSpec {
  HvxRect rect;
  bool rectFlip;
  std::vector<Shape> shapes;
};

struct Case {
  const char* name;
  std::vector<std::vector<FrameSpec>> animations;
  std::uint32_t animation, frame;  // the frame the object shows
  std::uint8_t hflip, vflip;
  Vector2D probe;  // where the probe box sits, from the object
};

Shape Segment(Vector2D a, Vector2D b, std::uint32_t id, bool flip = true) { return {Shape::kSegment, a, b, 0, id, flip}; }
Shape Circle(Vector2D c, float r, std::uint32_t id, bool flip = true) { return {Shape::kCircle, c, {}, r, id, flip}; }
Shape HotSpot(Vector2D p, bool flip = true) { return {Shape::kHotSpot, p, {}, 0, 0, flip}; }

FrameSpec Box(std::uint32_t firstId) {
  const Vector2D bl(-10, -10), br(10, -10), tr(10, 10), tl(-10, 10);
  return {HvxRect(10, -10, 10, -10), true,
          {Segment(bl, br, firstId), Segment(br, tr, firstId + 1), Segment(tr, tl, firstId + 2),
           Segment(tl, bl, firstId + 3)}};
}

// A wall on the right only, and a round bumper: flips move them.
FrameSpec RightWall() {
  return {HvxRect(12, 0, 12, -12), true, {Segment({12, -12}, {12, 12}, 7), Circle({6, 8}, 4, 9), HotSpot({3, -2})}};
}

const Case kCases[] = {
    {"box", {{Box(1)}}, 0, 0, 0, 0, {15, 0}},
    {"wall facing the probe", {{RightWall()}}, 0, 0, 0, 0, {18, 4}},
    {"wall mirrored towards a probe on the left", {{RightWall()}}, 0, 0, 1, 0, {-18, 4}},
    {"wall mirrored in both", {{RightWall()}}, 0, 0, 1, 1, {-18, -4}},
    {"unflipped copies", {{{HvxRect(8, -8, 8, -8), false, {Circle({0, 0}, 8, 3, false), HotSpot({1, 2}, false)}}}},
     0, 0, 1, 0, {12, 0}},
    {"second animation's second frame",
     {{Box(1)}, {Box(11), {HvxRect(5, -30, 30, -5), false, {Segment({-30, 0}, {30, 0}, 21, false)}}}},
     1, 1, 0, 0, {0, 8}},
};

std::string LuaPoint(Vector2D p) {
  std::ostringstream out;
  out.precision(9);
  out << "{ X = " << p.x << ", Y = " << p.y << " }";
  return out.str();
}

// The script that builds the case's actor into the global "built".
std::string BuildScript(const Case& c) {
  std::ostringstream out;
  out.precision(9);
  out << "built = CreateCollisionActor()\n";
  for (const auto& frames : c.animations) {
    out << "do local animation = CreateCollisionAnimation()\n";
    for (const FrameSpec& f : frames) {
      out << "local frame = CreateCollisionFrame()\n";
      out << "local rect = CreateHvxRect(" << f.rect.top << ", " << f.rect.left << ", " << f.rect.right << ", "
          << f.rect.bottom << ")\n";
      // The one-argument form builds the flipped variants.
      out << (f.rectFlip ? "frame:SetBoundingRectangle(rect)\n" : "frame:SetBoundingRectangle(rect, false)\n");
      for (const Shape& s : f.shapes) {
        const char* flip = s.flip ? "true" : "false";
        switch (s.kind) {
          case Shape::kSegment:
            out << "frame:AddCollisionData(" << LuaPoint(s.a) << ", " << LuaPoint(s.b) << ", " << s.userId << ", "
                << flip << ")\n";
            break;
          case Shape::kCircle:
            out << "frame:AddCollisionData(" << LuaPoint(s.a) << ", " << s.radius << ", " << s.userId << ", " << flip
                << ")\n";
            break;
          case Shape::kHotSpot:
            out << "frame:AddCollisionData(" << LuaPoint(s.a) << ", " << flip << ")\n";
            break;
        }
      }
      out << "animation:AddCollisionFrame(frame)\n";
    }
    out << "built:AddCollisionAnimation(animation) end\n";
  }
  return out.str();
}

// The same actor through the C++ operations; the pieces are kept here.
struct NativeActor {
  std::vector<std::unique_ptr<CollisionFrame>> frames;
  std::vector<std::unique_ptr<CollisionAnimation>> animations;
  CollisionActor actor;
  explicit NativeActor(const Case& c) {
    for (const auto& specs : c.animations) {
      animations.push_back(std::make_unique<CollisionAnimation>());
      for (const FrameSpec& f : specs) {
        frames.push_back(std::make_unique<CollisionFrame>());
        CollisionFrame& frame = *frames.back();
        frame.SetBoundingRectangle(f.rect, f.rectFlip);
        for (const Shape& s : f.shapes) {
          if (s.kind == Shape::kSegment) frame.AddLineSegment(s.a, s.b, s.userId, s.flip);
          if (s.kind == Shape::kCircle) frame.AddCircle(s.a, s.radius, s.userId, s.flip);
          if (s.kind == Shape::kHotSpot) frame.AddHotSpot(s.a, s.flip);
        }
        animations.back()->AddCollisionFrame(&frame);
      }
      actor.AddCollisionAnimation(animations.back().get());
    }
  }
  ~NativeActor() {
    for (auto& animation : animations) animation->frames.clear();
    actor.animations.clear();
  }
};

std::vector<std::uint8_t> Stream(const CollisionActor& actor) {
  Core::MemoryFile out;
  actor.Save(out);
  return out.Bytes();
}

// What the object's geometric hits say about the shapes that met, with the
// contact points taken from `origin` (not the other object's id, which
// depends on where it was filed).
std::string Hits(const GameObject& object, Vector2D origin) {
  const Halvex::CollisionResultsHandle results = object.GetCollisionResults();
  std::ostringstream out;
  out << results.GetNumberOfCollidedSprites(true) << " hits";
  for (std::uint32_t i = 0; i < results.GetNumberOfCollidedSprites(true); ++i) {
    const Collision2D::DGEO_C* hit = results.GetCollidedSpriteData(i);
    auto shapes = [&out, origin](const char* kind, const auto& list) {
      for (int k = 0; k < list.Used(); ++k) {
        const Collision2D::ShapeHitRecord& s = list[static_cast<std::size_t>(k)];
        out << "; " << kind << " " << s.userId << " x" << s.numberOfIntersectedPoints;
        for (int p = 0; p < s.numberOfIntersectedPoints && p < Collision2D::ShapeHitRecord::kMaxPoints; ++p) {
          out << " (" << s.contactPoint[p].x - origin.x << "," << s.contactPoint[p].y - origin.y << " mine " << s.myLineSegmentUserId[p]
              << "/" << s.myCircleUserId[p] << ")";
        }
      }
    };
    shapes("segment", hit->lineSegments);
    shapes("circle", hit->circles);
  }
  return out.str();
}

class ScriptCollisionActorTest : public HalvexTest::ScriptFixture {
protected:
  // The actor's object at `at` and a probe box that moves onto it from
  // above; the hits of the object, then those of the probe.
  std::string Collide(CollisionActor& actor, const Case& c, Vector2D at) {
    Halvex::Layer& layer = *this->layer;
    auto* dynamic = new Collision2D::DynamicObject();
    dynamic->AddCollisionData(&actor, c.animation, c.frame);
    dynamic->SetCurrentCollisionFrame(c.animation, c.frame, c.hflip, c.vflip);
    dynamic->SetCollisionType(1);
    for (int z = 0; z < 256; ++z) dynamic->SetCanCollid(static_cast<std::uint8_t>(z), 1);
    Core::SmartPtr<GameObject> object = new GameObject(), probe = new GameObject();
    objects.push_back(object);
    objects.push_back(probe);
    object->SetPosition(at.x, at.y);
    probe->SetPosition(at.x + c.probe.x, at.y + 60);  // clear of the object first
    object->AddCollision(dynamic, layer.GetCollisionId());
    probe->AddCollision(HalvexTest::NewBoxObject(box), layer.GetCollisionId());
    layer.AddGameObject(object.Get());
    layer.AddGameObject(probe.Get());
    collision->Update(1.0f / 60);
    probe->SetPosition(at.x + c.probe.x, at.y + c.probe.y);
    collision->Update(1.0f / 60);
    return Hits(*object, at) + " | " + Hits(*probe, at);
  }

  HalvexTest::BoxActor box;
  std::vector<Core::SmartPtr<GameObject>> objects;
};

TEST_F(ScriptCollisionActorTest, AScriptBuildsTheActorTheCodeBuilds) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    objects.clear();
    MakeLayer();
    NativeActor native(c);
    ASSERT_EQ(Run(BuildScript(c)), "");
    lua_getglobal(L, "built");
    CollisionActor* scripted = Lua::ToSlotsAs<CollisionActor>(L, -1);
    lua_pop(L, 1);
    ASSERT_NE(scripted, nullptr);
    EXPECT_EQ(Stream(*scripted), Stream(native.actor));
    // Far apart in one layer: each pair meets only itself.
    const std::string nativeHits = Collide(native.actor, c, {-100, 0});
    const std::string scriptedHits = Collide(*scripted, c, {100, 0});
    EXPECT_EQ(scriptedHits, nativeHits);
    EXPECT_EQ(nativeHits.rfind("0 hits", 0), std::string::npos) << nativeHits;  // the probe is met
    for (auto& object : objects) object->ReleaseResources();
  }
  EXPECT_TRUE(errors.empty());
}

// Appending is refused where the game would later delete a piece twice or
// one it does not own; arguments that do not match do nothing.
TEST_F(ScriptCollisionActorTest, TheTablesAppendOnlyFreshPiecesToUnadoptedContainers) {
  HalvexTest::BoxActor native;
  Halvex::ScriptTables::PushCollisionObject(L, &native.animation);
  lua_setglobal(L, "nativeAnimation");
  Halvex::ScriptTables::PushCollisionObject(L, &native.frame);
  lua_setglobal(L, "nativeFrame");
  ASSERT_EQ(Run(R"(
    actor, animation, frame = CreateCollisionActor(), CreateCollisionAnimation(), CreateCollisionFrame()
    animation:AddCollisionFrame(frame)
    animation:AddCollisionFrame(frame)          -- placed already
    CreateCollisionAnimation():AddCollisionFrame(frame)
    animation:AddCollisionFrame(nativeFrame)    -- not the script's
    nativeAnimation:AddCollisionFrame(CreateCollisionFrame())
    animation:AddCollisionFrame(actor)          -- not a frame
    actor:AddCollisionAnimation(animation)
    actor:AddCollisionAnimation(animation)
    frame:AddCollisionData({ X = 1, Y = 2 })                    -- no count of the rules
    frame:AddCollisionData({ X = 1, Y = 2 }, 3, 4)
    frame:AddCollisionData(5, true)                             -- no point
    frame:AddCollisionData({ X = 0 / 0, Y = 0 }, 2, 1, true)    -- no finite point
    frame:AddCollisionData({ X = 0, Y = 0 }, "wide", 1, true)   -- no radius
    frame:AddCollisionData({ X = 0, Y = 0 }, 2, "id", true)     -- no user id
    frame:SetBoundingRectangle({ top = 1, left = 0, right = 1, bottom = 0 })  -- not a rectangle value
    frame:SetBoundingRectangle(CreateHvxRect(1, 0, 1, 0), true, 3)
    frame:AddCollisionData({ X = 1, Y = 2 }, false)
  )"),
            "");
  lua_getglobal(L, "actor");
  CollisionActor* actor = Lua::ToSlotsAs<CollisionActor>(L, -1);
  lua_pop(L, 1);
  ASSERT_NE(actor, nullptr);
  ASSERT_EQ(actor->GetAnimationCount(), 1u);
  ASSERT_EQ(actor->GetAnimation(0)->GetFrameCount(), 1u);
  const CollisionFrame& frame = *actor->FindFrame(0, 0);
  EXPECT_EQ(frame.GetLineSegmentCount() + frame.GetCircleCount(), 0u);
  EXPECT_EQ(frame.GetHotSpotCount(), 1u);
  EXPECT_EQ(frame.GetRectangle(Collision2D::kNoFlip).top, 0.0f);  // never set
  EXPECT_EQ(native.animation.GetFrameCount(), 1u);
  EXPECT_TRUE(errors.empty());
}

}  // namespace script_collision_actor_test
}  // namespace
