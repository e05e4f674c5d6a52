// Stage level11's own mechanics on the real engine: the ice on the switch
// that holds its door open. What every stage is checked for (its layers'
// objects, geometry, rules, finish and death) is in StageChecksTest.cpp.

#include <gtest/gtest.h>

#include "game/brenlow_DoorClass.h"
#include "tests/game/StageTestSupport.h"

namespace {
namespace level11_test {

using Level11PlayTest = GameTest::StagePlayAt<1>;

// An ice block held on "switch1" asks "door1" open; the door's machine
// turns that into its opening animation once it has been closed half a
// second. Taken off, the switch lets go of the door five frames later.
TEST_F(Level11PlayTest, IceOnTheSwitchOpensTheDoorUntilItIsTakenOff) {
  Halvex::GameObject* plate = Find(1, "switch1");
  auto* ice = Find(1, "ice");
  auto* door = dynamic_cast<Brenlow::DoorClass*>(Find(1, "door1"));
  ASSERT_NE(plate, nullptr);
  ASSERT_NE(ice, nullptr);
  ASSERT_NE(door, nullptr);
  ASSERT_EQ(door->open, 0);
  const Math::Vector2D on = plate->GetPosition(), away = ice->GetPosition();
  const auto hold = [ice, on] { ice->SetPosition(on); };

  const int frames = FramesUntil(10, [door] { return door->open != 0; }, hold);
  ASSERT_EQ(door->open, 1) << "the switch never saw the ice";
  FramesUntil(29, [] { return false; }, hold);
  EXPECT_EQ(door->GetCurrentAnimationIndex(), 1u);
  EXPECT_TRUE(door->IsPlaying());

  const int released = FramesUntil(20, [door] { return door->open != 1; }, [ice, away] { ice->SetPosition(away); });
  EXPECT_EQ(door->open, 0);
  EXPECT_EQ(released, 5 + frames - 1) << "the switch saw the ice after " << frames << " frame(s)";
}

}  // namespace level11_test
}  // namespace
