// Stage level22 built from its data files on the real engine: what its
// layers hold after the build, what the first updates leave, its static
// geometry, its collision rules reached through the game at index 6, its
// switches and wires.

// The checks every stage shares (actors, building twice, finish, death) are
// in StageChecksTest.cpp.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/brenlow_DoorClass.h"
#include "game/brenlow_SmokeClass.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sound.h"
#include "halvex/Halvex_Sprite.h"
#include "halvex/Halvex_Text.h"
#include "tests/game/StageTestSupport.h"

namespace {
namespace level22_test {

using GameTest::Describe;
using GameTest::Held;
using GameTest::IsHud;
using GameTest::Name;
using GameTest::Number;

constexpr std::uint32_t kLevel22 = 6;

// "name class" of every object of these names.
std::multiset<std::string> ClassesOf(const std::vector<Halvex::GameObject*>& objects,
                                     const std::set<std::string>& names) {
  std::multiset<std::string> found;
  for (Halvex::GameObject* o : objects) {
    if (names.count(Name(o))) found.insert(Name(o) + " " + o->GetClassName());
  }
  return found;
}

std::string Place(Halvex::GameObject* o) { return Number(o->GetPosition().x) + "," + Number(o->GetPosition().y); }

// Sets an object down at p without sweeping its collision object there from
// where it stood (a sweep across the stage would stop on the walls between).
void SetDown(Halvex::GameObject* o, Math::Vector2D p) {
  o->SetOldPosition(p);
  o->SetPosition(p);
}

class Level22BuildTest : public GameTest::StageBuildTest {
protected:
  Level22BuildTest() : StageBuildTest(kLevel22) {}
};

class Level22PlayTest : public GameTest::StagePlayTest {
protected:
  Level22PlayTest() : StagePlayTest(kLevel22) {}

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

TEST_F(Level22BuildTest, LayersHoldTheStageObjectsByNameAndClassWithTheirCollisionBodiesAndHudFlags) {
  Build();
  const std::vector<Halvex::GameObject*> hud = Objects(0), play = Objects(1), background = Objects(2),
                                         camera = Objects(3);
  EXPECT_EQ(hud.size(), 15u);
  EXPECT_EQ(play.size(), 99u);
  EXPECT_EQ(background.size(), 1u);
  ASSERT_EQ(camera.size(), 1u);
  EXPECT_EQ(Name(camera[0]), "camera0");

  // The counts of the tables (one edge-case sentence speaks of three boxes;
  // the rows hold eight).
  GameTest::ExpectNameCounts(play, {{"spike", 12}, {"sprite1", 14}, {"box", 8}, {"sprite0", 7}, {"sparkwire", 3},
                                    {"fall2", 3}, {"turretbase", 3}, {"turrettop", 3}, {"missile", 2},
                                    {"switch1", 2}, {"skeleton", 2}});
  EXPECT_EQ(ClassesOf(play, {"sparkwire", "missile", "switch1", "skeleton", "smalldoora1"}),
            (std::multiset<std::string>{"sparkwire Sparkwire1_1Class", "sparkwire Sparkwire2_2Class",
                                      "sparkwire Halvex::Sprite", "skeleton SkeletonClass", "switch1 Switch3Class",
                                      "missile MissileClass", "smalldoora1 DoorClass", "missile Halvex::Sprite",
                                      "skeleton SkeletonClass", "switch1 Switch2Class"}));
  int spikeClasses = 0;
  for (Halvex::GameObject* o : play) spikeClasses += Name(o) == "spike" && std::string(o->GetClassName()) == "SpikeClass";
  EXPECT_EQ(spikeClasses, 2);

  std::multiset<std::string> bodies;
  int hudCollisions = 0, playCollisions = 0, hudFlags = 0;
  for (Halvex::GameObject* o : hud) {
    hudCollisions += o->GetCollisionObject() != nullptr;
    hudFlags += IsHud(o);
    EXPECT_EQ(o->GetPhysicsId(), 0u) << Name(o);
  }
  for (Halvex::GameObject* o : play) {
    playCollisions += o->GetCollisionObject() != nullptr;
    if (o->GetPhysicsId() != 0) bodies.insert(Name(o));
    EXPECT_FALSE(IsHud(o)) << Name(o);
  }
  for (Halvex::GameObject* o : background) {
    EXPECT_FALSE(IsHud(o));
    EXPECT_EQ(o->GetCollisionObject(), nullptr);
  }
  EXPECT_EQ(hudCollisions, 2);
  EXPECT_EQ(hudFlags, 6);
  EXPECT_EQ(playCollisions, 99 - 4 - 1);  // every sprite; not the four texts and the smoke
  EXPECT_EQ(bodies, (std::multiset<std::string>{"ice", "fall2", "fall2", "skeleton", "missile", "missile", "erase",
                                                "redball", "yellowball", "blueball", "greenball", "player"}));
}

TEST_F(Level22BuildTest, SpotValuesAfterTheBuild) {
  Build();
  for (Halvex::GameObject* o : Objects(0)) {
    auto* sound = dynamic_cast<Halvex::Sound*>(o);
    if (!sound) continue;
    SCOPED_TRACE(Name(o));
    EXPECT_EQ(sound->IsPlaying(), Name(o) == "levelbgm");
    EXPECT_EQ(sound->GetLooping(), Name(o) == "levelbgm");
    EXPECT_EQ(sound->GetVolume(), Name(o) == "levelbgm" ? 0.0f : Name(o) == "walkSound" ? 1.0f : 0.5f);
  }
  auto* soundtext = Only<Halvex::Text>(0, "soundtext");
  ASSERT_NE(soundtext, nullptr);
  EXPECT_EQ(std::string(soundtext->GetText().data(), soundtext->GetText().size()), "-|||||+");
  EXPECT_EQ(soundtext->GetPosition(), Math::Vector2D(-6820, 2237));
  auto* toggle = Only<Halvex::Sprite>(0, "sound");
  ASSERT_NE(toggle, nullptr);
  EXPECT_EQ(toggle->GetPosition(), Math::Vector2D(-6796, 2302));

  auto* help = Only<Halvex::Text>(1, "text0");
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(std::string(help->GetText().data(), help->GetText().size()),
            "    WASD TO MOVE\n LEFT CLICK TO SHOOT\nRIGHT CLICK TO RECLAIM\n  123 TO SELECT BALL");
  auto* pausetext = Only<Halvex::Text>(1, "pausetext");
  ASSERT_NE(pausetext, nullptr);
  EXPECT_EQ(pausetext->GetPosition(), Math::Vector2D(-1520, -5579));
  EXPECT_EQ(pausetext->GetZOrder(), 11.0f);

  auto* player = Only<Halvex::Sprite>(1, "player");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(Describe(player), "PlayerClass player at -332,132 z=1 opacity=1 actor=25 anim=0 frame=0 playing loop fliph "
                              "collision z=0 body");

  // The doors: "door4a" alone starts open; "door4" turned and shrunk.
  auto* door4a = Only<Halvex::Sprite>(1, "door4a");
  ASSERT_NE(door4a, nullptr);
  EXPECT_EQ(door4a->GetCurrentAnimationIndex(), 1u);
  EXPECT_FALSE(door4a->GetLoop());
  auto* door4 = Only<Halvex::Sprite>(1, "door4");
  ASSERT_NE(door4, nullptr);
  EXPECT_EQ(door4->GetCurrentAnimationIndex(), 0u);
  EXPECT_EQ(door4->GetRotationAngle(), 90.0f);
  EXPECT_EQ(door4->GetScaleX(), 0.7f);
  EXPECT_EQ(door4->GetScaleY(), 0.7f);

  // The wires: the first on its open circuit, the others on their spark.
  std::multiset<std::string> wires, spikes;
  for (Halvex::GameObject* o : Objects(1)) {
    auto* sprite = dynamic_cast<Halvex::Sprite*>(o);
    if (Name(o) == "sparkwire") wires.insert(std::to_string(sprite->GetCurrentAnimationIndex()) + " " + Place(o));
    if (Name(o) == "spike" && std::string(o->GetClassName()) == "SpikeClass") {
      spikes.insert(std::to_string(sprite->GetCurrentAnimationIndex()) + " " + Place(o));
    }
  }
  EXPECT_EQ(wires, (std::multiset<std::string>{"1 1457,-101", "0 1903,143", "0 -654,-739"}));
  EXPECT_EQ(spikes, (std::multiset<std::string>{"1 3229,-126", "1 715,-649"}));

  // The boxes' colours are their animations.
  std::multiset<std::string> boxes;
  for (Halvex::GameObject* o : Objects(1)) {
    if (Name(o) == "box") {
      boxes.insert(std::to_string(dynamic_cast<Halvex::Sprite*>(o)->GetCurrentAnimationIndex()) + " " + Place(o));
    }
  }
  EXPECT_EQ(boxes, (std::multiset<std::string>{"0 -898,-698", "0 1123,-518", "1 -256,90", "3 -212,91", "0 -170,92",
                                               "1 2145,-100", "3 2189,-99", "0 2231,-98"}));

  // Each turret top stands exactly on a base.
  std::multiset<std::string> bases, tops;
  for (Halvex::GameObject* o : Objects(1)) {
    if (Name(o) == "turretbase") bases.insert(Place(o));
    if (Name(o) == "turrettop") tops.insert(Place(o));
  }
  EXPECT_EQ(tops, bases);
  EXPECT_EQ(tops, (std::multiset<std::string>{"410,99", "1345,-214", "2687,-104"}));

  auto* gcolor = Only<Halvex::Sprite>(1, "gcolor");
  ASSERT_NE(gcolor, nullptr);
  EXPECT_FALSE(gcolor->IsPlaying());
  auto* pause = Only<Halvex::Sprite>(1, "pausemenu");
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(Describe(pause), "Halvex::Sprite pausemenu at -1091,-1149 z=10 opacity=0.5 actor=5 anim=0 frame=0 playing "
                             "loop collision z=0");

  auto* smoke = Only<Brenlow::SmokeClass>(1, "smoke");
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->GetPosition(), Math::Vector2D(136, -861));
  EXPECT_EQ(smoke->GetZOrder(), -0.1f);
  EXPECT_EQ(smoke->GetEmissionRateMinimum(), 20.0f);
  EXPECT_EQ(smoke->GetEmissionRateMaximum(), 20.0f);
}

TEST_F(Level22PlayTest, TheLayersKeepTheirObjectsAndThePlayLayerReadsItsGeneratedGeometry) {
  EXPECT_EQ(Held(Layer(0)).size(), 15u);
  // The 99 built objects less the 8 ball boxes, which leave on their first
  // update in the normal mode.
  EXPECT_EQ(Held(Layer(1)).size(), 91u);
  for (Halvex::GameObject* o : Held(Layer(1))) EXPECT_NE(Name(o), "box");
  EXPECT_EQ(Held(Layer(2)).size(), 1u);
  EXPECT_EQ(Held(Layer(3)).size(), 1u);
  // The music, silent as built, has the game's music volume by now.
  auto* music = dynamic_cast<Halvex::Sound*>(Find(0, "levelbgm"));
  ASSERT_NE(music, nullptr);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_FLOAT_EQ(music->GetVolume(), 0.2f);

  const std::uint32_t announced = GameTest::AnnouncedSegments("level6_layer1.txt");
  EXPECT_EQ(announced, 71u);
  EXPECT_EQ(StaticSegments(1), announced + 1);
  EXPECT_EQ(StaticCircles(1), 1u);
  for (std::uint32_t k : {0u, 2u, 3u}) EXPECT_EQ(StaticSegments(k), 1u) << k;
}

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
