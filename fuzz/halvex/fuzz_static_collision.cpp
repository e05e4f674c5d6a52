// Feeds arbitrary text to the static collision file reader and hands what
// it reads to a real collision layer, as a layer does. A read must end
// (never loop on a count it did not read), pass on only finite shapes, and
// leave a layer whose pass runs.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_StaticPrimitives.h"
#include "halvex/Internal_StaticCollisionReader.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  Collision2D::CollisionEngine engine;
  const std::uint8_t layer = static_cast<std::uint8_t>(engine.CreateLayer());
  engine.SetLayerPartition(layer, Math::Vector2D(-500, -500), 1000, 1000, 100);
  const Math::Vector2D zero;
  std::uint32_t added = 0;

  Halvex::Internal::StaticCollisionSink sink;
  sink.segment = [&](const Math::Vector2D& a, const Math::Vector2D& b, std::uint8_t z, std::uint32_t userId) {
    if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) std::abort();
    auto* segment = new Collision2D::StaticCollisionLineSegment();
    segment->SetShape(new Math::LineSegment2D(a, b));
    segment->SetZCollision(z);
    segment->SetUserId(userId);
    if (engine.AddObject(segment, layer, &zero) == 0) delete segment;
    ++added;
  };
  sink.circle = [&](const Math::Vector2D& centre, float radius, std::uint8_t z, std::uint32_t userId) {
    if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || !std::isfinite(radius)) std::abort();
    auto* circle = new Collision2D::StaticCollisionCircle();
    circle->SetShape(new Math::Circle2D(centre, radius));
    circle->SetZCollision(z);
    circle->SetUserId(userId);
    if (engine.AddObject(circle, layer, &zero) == 0) delete circle;
    ++added;
  };
  const Halvex::Internal::StaticCollisionReport report = Halvex::Internal::ReadStaticCollision(in, sink);
  if (report.segments + report.circles != added) std::abort();
  if (report.complete != report.error.empty()) std::abort();
  engine.Update(1.0f / 60.0f);
  return 0;
}
