// The four pressure plates and the five electric wires, rows of one table
// each, in fixture stages frame by frame at 1/60 s: what each row's doors
// do when the plate is touched and let go, or the wire meets lightning and
// then rain.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/brenlow_DoorClass.h"
#include "game/brenlow_SwitchClasses.h"
#include "game/brenlow_WireClasses.h"
#include "halvex/Halvex_Game.h"
#include "tests/game/FixtureLevelSupport.h"
#include "tests/game/WorldObjectsSupport.h"

namespace PlateAndWireClassesTest {
namespace {

using GameTest::Box;
using GameTest::FixtureLevel;
using GameTest::SpriteSetup;
using namespace GameTest::World;

class PlateAndWireClassesTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  }
};

// ---- Pressure plates --------------------------------------------------------------------

struct PlateCase {
  const char* className;
  std::vector<std::pair<const char*, std::int32_t>> pressed;   // door: open while pressed
  std::vector<std::pair<const char*, std::int32_t>> released;  // door: open after release
};

std::int32_t& CountdownOf(Halvex::Sprite* plate) {
  if (auto* p = dynamic_cast<Brenlow::SwitchClass*>(plate)) return p->releaseCountdown;
  if (auto* p = dynamic_cast<Brenlow::Switch2Class*>(plate)) return p->releaseCountdown;
  if (auto* p = dynamic_cast<Brenlow::Switch3Class*>(plate)) return p->releaseCountdown;
  return dynamic_cast<Brenlow::Switch4Class*>(plate)->releaseCountdown;
}

Halvex::Sprite* AddPlate(FixtureLevel& f, const char* className, Vector2D at) {
  const std::string name = className;
  if (name == "SwitchClass") return f.AddSprite<Brenlow::SwitchClass>("switch1", at, Box(20, 5), Still());
  if (name == "Switch2Class") return f.AddSprite<Brenlow::Switch2Class>("switch1", at, Box(20, 5), Still());
  if (name == "Switch3Class") return f.AddSprite<Brenlow::Switch3Class>("switch1", at, Box(20, 5), Still());
  return f.AddSprite<Brenlow::Switch4Class>("switch1", at, Box(20, 5), Still());
}

TEST_F(PlateAndWireClassesTest, PlatesHoldTheirDoorsWhileTouchedAndLetGoOnTheFifthFrame) {
  const PlateCase cases[] = {
      {"SwitchClass", {{"door1", 1}}, {{"door1", 0}}},
      {"Switch2Class", {{"door3", 1}}, {{"door3", 0}}},
      {"Switch3Class", {{"door4a", 0}, {"door4b", 1}}, {{"door4a", 1}, {"door4b", 0}}},
      {"Switch4Class", {{"door3a", 1}}, {{"door3a", 0}}},
  };
  for (const PlateCase& c : cases) {
    SCOPED_TRACE(c.className);
    Halvex::Sprite* plate = nullptr;
    Halvex::Sprite* player = nullptr;
    Halvex::Sprite* ice = nullptr;
    std::vector<Brenlow::DoorClass*> doors;
    FixtureLevel level([&](FixtureLevel& f) {
      plate = AddPlate(f, c.className, {0, 0});
      player = Toucher(f, "player");
      ice = Toucher(f, "ice", kAway + Vector2D(100, 0));
      float x = 300;
      for (const auto& [name, value] : c.pressed) {
        doors.push_back(f.AddSprite<Brenlow::DoorClass>(name, {x, 300}, Box(10, 40), DoorSetup()));
        x += 100;
      }
    });
    std::int32_t& countdown = CountdownOf(plate);
    auto expectDoors = [&](const std::vector<std::pair<const char*, std::int32_t>>& want) {
      for (std::size_t i = 0; i < doors.size(); ++i) EXPECT_EQ(doors[i]->open, want[i].second) << want[i].first;
    };
    // The first update found the plate free with the countdown at 0: the
    // release ran once (Switch3Class opens "door4a" at the start).
    expectDoors(c.released);
    EXPECT_EQ(countdown, -1);
    level.Frames(3);
    EXPECT_EQ(countdown, -1);  // it stops there

    TouchAt(level, player, {0, 10});  // one frame on the plate
    Teleport(player, kAway);
    level.Frame();
    expectDoors(c.pressed);
    EXPECT_EQ(countdown, 4);
    for (int left = 3; left >= 0; --left) {
      level.Frame();
      expectDoors(c.pressed);
      EXPECT_EQ(countdown, left);
    }
    level.Frame();  // the fifth free frame reads 0
    expectDoors(c.released);
    EXPECT_EQ(countdown, -1);

    // Ice holds it as well, for as long as it lies there.
    Teleport(ice, {0, 10});
    level.Frames(20);
    expectDoors(c.pressed);
    EXPECT_EQ(countdown, 4);
    Teleport(ice, kAway);
    // While paused a due release waits.
    level.Frames(5);
    level.Game().paused = 1;
    level.Frames(10);
    expectDoors(c.pressed);
    EXPECT_EQ(countdown, 0);
    level.Game().paused = 0;
    level.Frame();
    expectDoors(c.released);
  }
}

TEST_F(PlateAndWireClassesTest, APlateWithoutItsDoorKeepsItsCountdown) {
  Brenlow::SwitchClass* plate = nullptr;
  Halvex::Sprite* player = nullptr;
  FixtureLevel level([&](FixtureLevel& f) {
    plate = f.AddSprite<Brenlow::SwitchClass>("switch1", {0, 0}, Box(20, 5), Still());
    player = Toucher(f, "player", {0, 10});
    f.AddSprite<Brenlow::DoorClass>("door3", {300, 300}, Box(10, 40), DoorSetup());  // not its door
  });
  level.Frames(3);
  EXPECT_EQ(plate->releaseCountdown, -1);
}

// ---- Electric wires ---------------------------------------------------------------------

struct WireCase {
  const char* className;
  std::vector<const char*> doors;
};

Halvex::Sprite* AddWire(FixtureLevel& f, const std::string& name, std::uint32_t current) {
  const SpriteSetup setup = Animated({"SPARKWIRE", "OPENCIRCUITWIRE", "ELECTRICWIRE"}, current);
  const Vector2D at(0, 0);
  if (name == "Sparkwire1_1Class") return f.AddSprite<Brenlow::Sparkwire1_1Class>("sparkwire", at, Box(30, 5), setup);
  if (name == "Sparkwire1_2aClass") return f.AddSprite<Brenlow::Sparkwire1_2aClass>("sparkwire", at, Box(30, 5), setup);
  if (name == "Sparkwire1_2bClass") return f.AddSprite<Brenlow::Sparkwire1_2bClass>("sparkwire", at, Box(30, 5), setup);
  if (name == "Sparkwire2_2Class") return f.AddSprite<Brenlow::Sparkwire2_2Class>("sparkwire", at, Box(30, 5), setup);
  return f.AddSprite<Brenlow::Sparkwire3_1Class>("sparkwire", at, Box(30, 5), setup);
}

TEST_F(PlateAndWireClassesTest, WiresTurnOnLightningThenOnRainOpenTheirDoorsForGood) {
  const WireCase cases[] = {
      {"Sparkwire1_1Class", {"door2"}},
      {"Sparkwire1_2aClass", {"door2"}},
      {"Sparkwire1_2bClass", {"smalldoora1", "smalldoora2", "smalldoora3"}},
      {"Sparkwire2_2Class", {"door4"}},
      {"Sparkwire3_1Class", {"door3"}},
  };
  for (const WireCase& c : cases) {
    SCOPED_TRACE(c.className);
    Halvex::Sprite* wire = nullptr;
    Halvex::Sprite* lightning = nullptr;
    Halvex::Sprite* rain = nullptr;
    std::vector<Brenlow::DoorClass*> doors;
    FixtureLevel level([&](FixtureLevel& f) {
      wire = AddWire(f, c.className, 0);
      lightning = Toucher(f, "lightning");
      rain = Toucher(f, "rain", kAway + Vector2D(100, 0));
      float x = 300;
      for (const char* name : c.doors) {
        doors.push_back(f.AddSprite<Brenlow::DoorClass>(name, {x, 300}, Box(10, 40), DoorSetup()));
        x += 100;
      }
    });
    auto opened = [&] {
      int count = 0;
      for (auto* door : doors) count += door->open;
      return count;
    };
    // Rain first does nothing; lightning and rain together only reach 1.
    TouchAt(level, rain, {0, 5});
    level.Frame();
    EXPECT_EQ(wire->GetCurrentAnimationIndex(), 0u);
    TouchAt(level, lightning, {0, 5});
    EXPECT_EQ(wire->GetCurrentAnimationIndex(), 0u);
    Teleport(rain, kAway + Vector2D(100, 0));
    level.Frame();  // both seen
    EXPECT_EQ(wire->GetCurrentAnimationIndex(), 1u);
    EXPECT_EQ(opened(), 0);
    level.Frame();  // lightning again changes nothing
    EXPECT_EQ(wire->GetCurrentAnimationIndex(), 1u);
    // Rain on the open circuit: the live wire and the doors in one frame.
    Teleport(lightning, kAway);
    TouchAt(level, rain, {0, 5});
    EXPECT_EQ(wire->GetCurrentAnimationIndex(), 1u);
    level.Frame();
    EXPECT_EQ(wire->GetCurrentAnimationIndex(), 2u);
    EXPECT_EQ(opened(), static_cast<int>(doors.size()));
    for (auto* door : doors) door->open = 0;
    level.Frames(2);
    EXPECT_EQ(opened(), 0);  // final: it does not write again
  }
}

TEST_F(PlateAndWireClassesTest, TheSmallDoorWireOpensNoneWhenOneIsMissingAndWiresFollowThePause) {
  Halvex::Sprite* wire = nullptr;
  Halvex::Sprite* rain = nullptr;
  std::vector<Brenlow::DoorClass*> doors;
  FixtureLevel level([&](FixtureLevel& f) {
    wire = AddWire(f, "Sparkwire1_2bClass", 1);  // started at the open circuit
    rain = Toucher(f, "rain");
    doors.push_back(f.AddSprite<Brenlow::DoorClass>("smalldoora1", {300, 300}, Box(10, 40), DoorSetup()));
    doors.push_back(f.AddSprite<Brenlow::DoorClass>("smalldoora3", {400, 300}, Box(10, 40), DoorSetup()));
  });
  level.Game().paused = 1;
  level.Frame();
  EXPECT_FALSE(wire->IsPlaying());
  level.Game().paused = 0;
  level.Frame();
  EXPECT_TRUE(wire->IsPlaying());
  TouchAt(level, rain, {0, 5});
  level.Frame();
  EXPECT_EQ(wire->GetCurrentAnimationIndex(), 2u);
  EXPECT_EQ(doors[0]->open + doors[1]->open, 0);
}

// A rain cloud is an outline, and the collision pass reports outlines that
// cross: a cloud over the whole wire, its outline all around the wire's,
// rains on it as well as one whose edge runs across it.
TEST_F(PlateAndWireClassesTest, RainOverTheWholeWireMakesItLiveAsRainAcrossItDoes) {
  struct Case {
    const char* what;
    Vector2D cloudAt;  // the wire's outline spans x -30..30, y -5..5
    bool otherGroup;   // the cloud in a group the wire is not tested with
    std::uint32_t want;
  };
  const Case cases[] = {
      {"the cloud's lower edge across the wire", {0, 40}, false, 2},
      {"the cloud all around the wire", {0, 20}, false, 2},
      {"the cloud all around the wire, off its middle", {-25, -30}, false, 2},
      {"the cloud above the wire", {0, 60}, false, 1},
      {"the cloud beside the wire", {100, 0}, false, 1},
      {"the cloud all around the wire, in a group apart", {0, 20}, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Halvex::Sprite* wire = nullptr;
    Halvex::Sprite* cloud = nullptr;
    Brenlow::DoorClass* door = nullptr;
    FixtureLevel level([&](FixtureLevel& f) {
      wire = AddWire(f, "Sparkwire3_1Class", 1);
      SpriteSetup setup = Still();
      setup.zGroup = c.otherGroup ? 9 : 0;
      cloud = Resting(f.AddSprite<Halvex::Sprite>("rain", kAway, Box(60, 40), setup));
      door = f.AddSprite<Brenlow::DoorClass>("door3", {300, 300}, Box(10, 40), DoorSetup());
    });
    if (c.otherGroup) {
      wire->GetCollisionObject()->SetCanCollid(9, 0);
      cloud->GetCollisionObject()->SetCanCollid(0, 0);
    }
    level.Frame();
    ASSERT_EQ(wire->GetCurrentAnimationIndex(), 1u);
    TouchAt(level, cloud, c.cloudAt);
    level.Frames(2);
    EXPECT_EQ(wire->GetCurrentAnimationIndex(), c.want);
    EXPECT_EQ(door->open, c.want == 2 ? 1 : 0);
  }
}

}  // namespace
}  // namespace PlateAndWireClassesTest
