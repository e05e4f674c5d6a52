// Stage level22's own mechanics on the real engine: its doors, switches and
// wires at work. What every stage is checked for (its layers' objects,
// geometry, rules, finish and death) is in StageChecksTest.cpp.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/brenlow_DoorClass.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/Halvex_Sprite.h"
#include "tests/game/StageTestSupport.h"

namespace {
namespace level22_test {

using GameTest::Held;
using GameTest::Name;

// Sets an object down at p without sweeping its collision object there from
// where it stood (a sweep across the stage would stop on the walls between).
void SetDown(Halvex::GameObject* o, Math::Vector2D p) {
  o->SetOldPosition(p);
  o->SetPosition(p);
}

class Level22PlayTest : public GameTest::StagePlayAt<6> {
protected:
  // The object of that name and class on the play layer (two switches and
  // two missiles share a name here).
  template <typename T>
  T* FindClass(const char* name) {
    for (Halvex::GameObject* o : Held(Layer(1))) {
      if (Name(o) == name && dynamic_cast<T*>(o)) return dynamic_cast<T*>(o);
    }
    return nullptr;
  }
  Halvex::GameObject* FindOfClass(const char* name, const char* className) {
    for (Halvex::GameObject* o : Held(Layer(1))) {
      if (Name(o) == name && std::string(o->GetClassName()) == className) return o;
    }
    return nullptr;
  }
  Brenlow::DoorClass* Door(const char* name) { return FindClass<Brenlow::DoorClass>(name); }
};

// "door4a" is built showing its open animation; its machine starts closed
// and, with nothing on its switch, opens once the closed state has run its
// half second. "smalldoora1" has no wire of its kind in this stage.
TEST_F(Level22PlayTest, Door4aOpensAtTheStartAndTheSmallDoorStaysShut) {
  Brenlow::DoorClass* door4a = Door("door4a");
  Brenlow::DoorClass* small = Door("smalldoora1");
  ASSERT_NE(door4a, nullptr);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(door4a->open, 1);
  int frames = 2;  // the fixture's
  while (door4a->GetCurrentAnimationIndex() != 1 && frames < 120) {
    driver->Frame();
    ++frames;
  }
  EXPECT_EQ(door4a->GetCurrentAnimationIndex(), 1u);
  EXPECT_LE(frames, 36) << "0.5 s is 30 frames";
  driver->Frames(300);
  EXPECT_EQ(door4a->open, 1);
  EXPECT_EQ(door4a->GetCurrentAnimationIndex(), 1u);
  EXPECT_EQ(small->open, 0);
  EXPECT_EQ(small->GetCurrentAnimationIndex(), 0u);
}

// The ice held on each pressure switch drives that switch's doors; taken
// off, the switch undoes it five frames later. The two switches share a
// name and each acts by its own class.
TEST_F(Level22PlayTest, IceOnEachSwitchDrivesItsOwnDoors) {
  struct Case {
    const char* switchClass;
    std::map<std::string, int> pressed, released;
  };
  const Case cases[] = {
      {"Switch3Class", {{"door4a", 0}, {"door4b", 1}, {"door3", 0}}, {{"door4a", 1}, {"door4b", 0}, {"door3", 0}}},
      {"Switch2Class", {{"door4a", 1}, {"door4b", 0}, {"door3", 1}}, {{"door4a", 1}, {"door4b", 0}, {"door3", 0}}},
  };
  Halvex::GameObject* ice = Find(1, "ice");
  ASSERT_NE(ice, nullptr);
  const Math::Vector2D away = ice->GetPosition();
  auto flags = [&](const std::map<std::string, int>& like) {
    std::map<std::string, int> now;
    for (const auto& entry : like) now[entry.first] = Door(entry.first.c_str())->open;
    return now;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switchClass);
    Halvex::GameObject* plate = FindOfClass("switch1", c.switchClass);
    ASSERT_NE(plate, nullptr);
    int frames = 0;
    while (flags(c.pressed) != c.pressed && frames < 10) {
      SetDown(ice, plate->GetPosition());
      driver->Frame();
      ++frames;
    }
    ASSERT_EQ(flags(c.pressed), c.pressed) << "the switch never saw the ice";
    int released = 0;
    while (flags(c.released) != c.released && released < 20) {
      SetDown(ice, away);
      driver->Frame();
      ++released;
    }
    EXPECT_EQ(flags(c.released), c.released);
    EXPECT_EQ(released, 5 + frames - 1) << "the switch saw the ice after " << frames << " frame(s)";
  }
}

// Rain alone on the first wire opens "door2" for good; the second wire needs
// lightning first, then rain opens "door4"; the plain third wire never
// changes.
TEST_F(Level22PlayTest, RainAndLightningOnTheWiresOpenTheirDoors) {
  Halvex::GameObject* rain = Find(1, "rain");
  Halvex::GameObject* lightning = Find(1, "lightning");
  auto* first = FindClass<Halvex::Sprite>("sparkwire");
  auto* second = dynamic_cast<Halvex::Sprite*>(FindOfClass("sparkwire", "Sparkwire2_2Class"));
  auto* plain = dynamic_cast<Halvex::Sprite*>(FindOfClass("sparkwire", "Halvex::Sprite"));
  ASSERT_NE(rain, nullptr);
  ASSERT_NE(lightning, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(plain, nullptr);
  ASSERT_EQ(std::string(first->GetClassName()), "Sparkwire1_1Class");
  const Math::Vector2D rainHome = rain->GetPosition(), lightningHome = lightning->GetPosition();
  // Hold one element on a wire for a few frames, then take it home again.
  // It stands 40 to the right of the wire's centre so that the outlines
  // cross: the wire's box lies wholly inside the rain's when both centres
  // meet, and outlines that do not cross do not touch.
  auto touch = [&](Halvex::GameObject* element, Halvex::GameObject* wire, Math::Vector2D home) {
    for (int k = 0; k < 4; ++k) {
      SetDown(element, wire->GetPosition() + Math::Vector2D(40, 0));
      driver->Frame();
    }
    SetDown(element, home);
    driver->Frame();
  };

  touch(rain, second, rainHome);
  EXPECT_EQ(second->GetCurrentAnimationIndex(), 0u) << "rain before lightning does nothing";
  EXPECT_EQ(Door("door4")->open, 0);

  touch(rain, first, rainHome);
  EXPECT_EQ(first->GetCurrentAnimationIndex(), 2u);
  EXPECT_EQ(Door("door2")->open, 1);

  touch(lightning, second, lightningHome);
  EXPECT_EQ(second->GetCurrentAnimationIndex(), 1u);
  touch(rain, second, rainHome);
  EXPECT_EQ(second->GetCurrentAnimationIndex(), 2u);
  EXPECT_EQ(Door("door4")->open, 1);

  touch(lightning, plain, lightningHome);
  touch(rain, plain, rainHome);
  EXPECT_EQ(plain->GetCurrentAnimationIndex(), 0u);
  EXPECT_EQ(Door("door2")->open, 1);
  EXPECT_EQ(Door("smalldoora1")->open, 0);
}

}  // namespace level22_test
}  // namespace
