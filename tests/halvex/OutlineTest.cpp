// Circle and line objects: their outline, render state, clones and saved
// form.

#include <gtest/gtest.h>

#include <cmath>

#include "core/Core_File.h"
#include "halvex/Halvex_Circle.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Line.h"
#include "tests/halvex/HalvexTestSupport.h"

namespace {

// RoundTrip writes an object to memory and reads it back as the same type. It reports a failed
// read but still returns, so callers check the pointer before they use it.
class OutlineTest : public HalvexTest::EngineFixture {
protected:
  template <class T>
  static Core::SmartPtr<T> RoundTrip(T* object) {
    Core::MemoryFile out;
    out.WriteObject(object);
    Core::MemoryFile in(out.Bytes().data(), static_cast<std::uint32_t>(out.Bytes().size()));
    Core::SmartPtr<T> loaded = in.ReadObjectAs<T>();
    // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile in a
    // function that returns a pointer.
    EXPECT_FALSE(in.Failed());
    return loaded;
  }
};

TEST_F(OutlineTest, CircleOutlineFollowsItsRadiusEveryFiveDegrees) {
  Core::SmartPtr<Halvex::Circle> circle = new Halvex::Circle(10.0f);
  ASSERT_EQ(circle->GetEngineCircle()->GetParent(), circle->GetNode());
  // No layer is involved, so the outline has to be rebuilt by SetRadius itself and not by an
  // update.
  circle->SetRadius(20.0f);
  const auto& points = circle->GetEngineCircle()->GetPoints();
  ASSERT_FALSE(points.empty());
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_NEAR(std::hypot(points[i].x, points[i].y), 20.0f, 1e-3f) << i;
  }
  // Pairs of points: (0, 0), (0, 5), (5, 10), ... degrees.
  ASSERT_GE(points.size(), 4u);
  // Points 2 and 3 are the pair (0, 5), so their angles differ by one step; 57.29578 turns radians
  // into degrees.
  const float step = std::atan2(points[3].y, points[3].x) - std::atan2(points[2].y, points[2].x);
  EXPECT_NEAR(step * 57.29578f, 5.0f, 1e-3f);
}

TEST_F(OutlineTest, RenderStateReachesTheEngineNodeAtTheLayersUpdate) {
  Halvex::Layer& layer = MakeLayer();
  Core::SmartPtr<Halvex::Circle> circle = new Halvex::Circle(4.0f);
  Core::SmartPtr<Halvex::Line> line = new Halvex::Line({0, 0}, {1, 1});
  // The casts give the list one element type, since Circle and Line pointers would not deduce to a
  // common one.
  for (Halvex::GameObject* object : {static_cast<Halvex::GameObject*>(circle.Get()),
                                     static_cast<Halvex::GameObject*>(line.Get())}) {
    object->SetOpacity(0.5f);
    object->SetModulationColor({1, 0, 0, 1});
    layer.AddGameObject(object);
  }
  // Opacity was set and the object filed, yet the engine node keeps 1 until the update passes the
  // state on.
  EXPECT_EQ(circle->GetEngineCircle()->opacity, 1.0f);
  layer.InternalUpdate(0.1f);
  EXPECT_EQ(circle->GetEngineCircle()->opacity, 0.5f);
  EXPECT_EQ(circle->GetEngineCircle()->color.g, 0.0f);
  EXPECT_EQ(line->GetEngineLines()->opacity, 0.5f);
  EXPECT_EQ(line->GetEngineLines()->color.b, 0.0f);
}

// A clone copies the shape but must not share the engine node, or changing or moving one object
// would show in the other.
TEST_F(OutlineTest, ClonesHaveEngineNodesOfTheirOwn) {
  Core::SmartPtr<Halvex::Circle> circle = new Halvex::Circle(3.0f);
  Core::SmartPtr<Halvex::Circle> circleCopy = static_cast<Halvex::Circle*>(circle->Clone());
  EXPECT_EQ(circleCopy->GetRadius(), 3.0f);
  EXPECT_NE(circleCopy->GetEngineCircle(), circle->GetEngineCircle());
  EXPECT_EQ(circleCopy->GetEngineCircle()->GetParent(), circleCopy->GetNode());

  Core::SmartPtr<Halvex::Line> line = new Halvex::Line({1, 2}, {3, 4});
  Core::SmartPtr<Halvex::Line> lineCopy = static_cast<Halvex::Line*>(line->Clone());
  // Changed on the copy only; the source's end point below must stay at (3, 4).
  lineCopy->SetEndPoint({9, 9});
  EXPECT_EQ(line->GetEndPoint(), Math::Vector2D(3, 4));
  EXPECT_EQ(lineCopy->GetStartPoint(), Math::Vector2D(1, 2));
}

TEST_F(OutlineTest, SavedFormsComeBackWithShapeAndGameObjectPart) {
  Core::SmartPtr<Halvex::Line> line = new Halvex::Line({1, 2}, {3, 4});
  line->SetRotationAngle(30);
  line->SetScale(2, 2);
  line->SetModulationColor({0, 0, 1, 1});
  line->SetVisible(false);
  Core::SmartPtr<Halvex::Line> loadedLine = RoundTrip(line.Get());
  ASSERT_TRUE(loadedLine);
  EXPECT_EQ(loadedLine->GetStartPoint(), Math::Vector2D(1, 2));
  EXPECT_EQ(loadedLine->GetEndPoint(), Math::Vector2D(3, 4));
  EXPECT_EQ(loadedLine->GetRotationAngle(), 30);
  EXPECT_EQ(loadedLine->GetScaleX(), 2);
  EXPECT_EQ(loadedLine->GetModulationColor().b, 1);
  // Visibility is checked on the engine node, and it arrives there by loading alone, without a
  // layer update.
  EXPECT_FALSE(loadedLine->GetEngineLines()->GetVisible());

  Core::SmartPtr<Halvex::Circle> circle = new Halvex::Circle(7.5f);
  Core::SmartPtr<Halvex::Circle> loadedCircle = RoundTrip(circle.Get());
  ASSERT_TRUE(loadedCircle);
  EXPECT_EQ(loadedCircle->GetRadius(), 7.5f);
  // Fatal on failure because the next check reads through this pointer.
  ASSERT_TRUE(loadedCircle->GetEngineCircle());
  EXPECT_NEAR(std::hypot(loadedCircle->GetEngineCircle()->GetPoints()[0].x,
                         loadedCircle->GetEngineCircle()->GetPoints()[0].y),
              7.5f, 1e-4f);
}

}  // namespace
