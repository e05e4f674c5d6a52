// Stage 3-2 played by input alone, from the stage's start as a switch to
// it builds it, ahead of the boss. The opening: the three floor traps
// passed while they are down, the fire put out by rain, the first turret
// killed by an explosion of shots bounced off the platform's underside, an
// ice block to climb onto the platform, the wire by the upper left ledge
// opened by lightning and made live by rain, door2 opened so that the block
// above it drops onto the platform, and the climb over that block onto the
// long ledge. Then, after the long ledge's trap, the low turret and the skeleton on the low floor are killed by
// lightning, an ice block on switch1 opens door4b for the way along the
// low floor, ice blocks lift the player back up to the high ledge, an
// explosion melts the ice on switch1 so that door4a opens again, ice blocks
// bridge the spike floor, lightning bounced off a block's underside kills
// the turret beyond it, ice blocks lift the player into the corridor, and
// the player goes through it past its four floor traps to door3. Door3
// opens on rain at its wire, in a cup under the ceiling of the skeleton
// room above the corridor, which shots reach only over the room's right
// wall: two ice blocks are made in the room, the second high on the first
// and falling through it, a shot lies where it meets the falling block,
// level with the cup, and two more make rain there. The player goes
// through door3 onto the teleporter. The session is
// tests/game/data/solutions/level32.txt; its replay must end where the
// session did.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/brenlow_DoorClass.h"
#include "game/brenlow_PlayerClass.h"
#include "halvex/Halvex_Game.h"
#include "halvex/Halvex_Sprite.h"
#include "tests/game/GameStateSupport.h"
#include "tests/game/RecordedRunSupport.h"
#include "tests/game/ScriptedPlaySupport.h"
#include "tests/game/SolutionSupport.h"

namespace Level32SessionTest {

using GameTest::GameDriver;

constexpr std::uint32_t kLevel32 = 10;
constexpr int kFrames = 5040;
// The player stands at door3 on this frame, through the corridor.
constexpr int kAtDoor3 = 4540;
// The opening ends on this frame, standing on the long ledge before the
// walk along it.
constexpr int kOpeningEnd = 1559;
// The boss's box reaches this far right of its position.
constexpr float kBossReach = 147.0f * 1.3f;
// How far a turret sees the player.
constexpr float kTurretRange = 450.0f;

// Where the blocks the way climbs have their tops, and the two turrets it
// meets.
constexpr float kLongLedgeTop = 156.0f, kStepTop = -222.0f, kShelfTop = -38.0f, kHighLedgeTop = 149.0f;
constexpr float kSpikeLedgeTop = -53.0f, kNextLedgeTop = -130.0f, kCorridorFloor = -95.0f;
constexpr float kFirstTurretX = 992.0f, kFirstTurretY = -183.0f;
constexpr float kTurretX = 1694.0f, kTurretY = -283.0f;
constexpr float kLastTurretX = 3423.0f, kLastTurretY = -236.0f;
// The spike floor, and the corridor's floor traps (x 3768 to 4505).
constexpr float kSpikesFrom = 2597.0f, kSpikesTo = 3008.0f, kCorridorFrom = 3656.0f, kTrapsEnd = 4505.0f;
// The skeleton room above the corridor, the part of it under the wire's
// cup, the lowest a combination point may be for its rain to reach the
// wire, and door3's far side.
constexpr float kRoomFrom = 3656.0f, kRoomTo = 4682.0f, kRoomFloor = 106.0f;
constexpr float kCupFrom = 4296.0f, kCupTo = 4548.0f, kRainFrom = 227.0f, kPastDoor3 = 5011.0f;
constexpr float kWireX = 4419.0f, kWireY = 288.0f;
// An ice block's top face, above its centre.
constexpr float kIceTop = 61.0f;
// The player's centre stands this far above the face it stands on.
constexpr float kStandHeight = 45.0f;

// Whether a player's centre at y stands on a face at top.
bool StandsOn(float y, float top) { return y > top + kStandHeight - 0.5f && y < top + kStandHeight + 0.5f; }

// What the checks read of one frame.
struct Moment : GameTest::PlayerMoment {
  float bossX = 0.0f;
  bool fire = false, rain = false, explosion = false, lightning = false;
  bool firstTurret = false;         // the turret on the step before the wall
  bool iceOnLastStep = false;       // an ice block on the step against the wall
  std::uint32_t wire = 0;           // the wire's animation
  std::int32_t door2 = -1;
  float blockY = 0.0f;              // the block above door2
  bool turret = false;              // the low turret's top
  bool missile = false;             // a missile fired into the play field
  bool lastTurret = false;          // the turret on the low block before the corridor
  std::int32_t iceOnSpikes = 0;     // ice blocks on the spike floor
  std::uint32_t skeleton = 0;       // the low skeleton's animation
  bool switchHeldByIce = false;     // switch1 touched by an ice block
  std::int32_t door4a = -1, door4b = -1;
  bool explosionNearSwitch = false;
  bool iceOnStep = false;           // an ice block on door4b's step, right of its trap
  std::int32_t iceOnShelf = 0;      // ice blocks on the shelf under the way up to the high ledge
  std::int32_t iceInRoom = 0;       // ice blocks in the skeleton room
  float roomIceTop = 0.0f;          // the highest top of those
  bool ballByCup = false;           // a ball lying under the cup, high enough for rain to reach the wire
  bool rainByCup = false;           // rain from a point under the cup that high
  std::uint32_t cupWire = 0;        // door3's wire's animation
  std::int32_t door3 = -1;
};

class Level32Session : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
    driver_ = GameTest::MakeSolutionDriver(kLevel32);
    ASSERT_EQ(driver_->Game().GetCurrentLevelIndex(), kLevel32);
    fire_ = GameTest::IdNear(*driver_, "fire", 664.0f, -192.0f);
    firstTurret_ = GameTest::IdNear(*driver_, "turrettop", kFirstTurretX, kFirstTurretY);
    wire_ = GameTest::IdNear(*driver_, "sparkwire", 412.0f, 256.0f);
    block_ = GameTest::IdNear(*driver_, "fall2", 911.0f, 568.0f);
    for (std::uint32_t id : {fire_, firstTurret_, wire_, block_}) ASSERT_NE(id, 0u);
    turret_ = GameTest::IdNear(*driver_, "turrettop", kTurretX, kTurretY);
    skeleton_ = GameTest::IdNear(*driver_, "skeleton", 1797.0f, -263.0f);
    switch_ = GameTest::IdNear(*driver_, "switch1", 1673.0f, 90.0f);
    lastTurret_ = GameTest::IdNear(*driver_, "turrettop", kLastTurretX, kLastTurretY);
    cupWire_ = GameTest::IdNear(*driver_, "sparkwire", kWireX, kWireY);
    for (std::uint32_t id : {turret_, skeleton_, switch_, lastTurret_, cupWire_}) ASSERT_NE(id, 0u);
  }
  void TearDown() override { GameTest::EndSolutionDriver(driver_); }

  std::vector<Halvex::GameObject*> Named(const char* name) { return GameTest::ObjectsNamed(*driver_, name); }
  bool InPlay(const char* name) { return GameTest::InPlay(*driver_, name); }
  std::int32_t DoorOpen(const char* name) { return GameTest::DoorOpen(*driver_, name); }

  Moment Take() {
    Moment m;
    static_cast<GameTest::PlayerMoment&>(m) = GameTest::ReadPlayer(*driver_);
    for (Halvex::GameObject* o : Named("boss")) m.bossX = o->GetPositionX();
    m.fire = GameTest::ObjectWithId(*driver_, "fire", fire_) != nullptr;
    m.firstTurret = GameTest::ObjectWithId(*driver_, "turrettop", firstTurret_) != nullptr;
    m.rain = InPlay("rain");
    m.explosion = InPlay("explosion");
    m.lightning = InPlay("lightning");
    if (auto* wire = dynamic_cast<Halvex::Sprite*>(GameTest::ObjectWithId(*driver_, "sparkwire", wire_))) {
      m.wire = wire->GetCurrentAnimationIndex();
    }
    m.door2 = DoorOpen("door2");
    if (Halvex::GameObject* block = GameTest::ObjectWithId(*driver_, "fall2", block_)) m.blockY = block->GetPositionY();
    m.turret = GameTest::ObjectWithId(*driver_, "turrettop", turret_) != nullptr;
    m.lastTurret = GameTest::ObjectWithId(*driver_, "turrettop", lastTurret_) != nullptr;
    for (Halvex::GameObject* o : Named("missile")) m.missile = m.missile || o->GetPositionY() > -420.0f;
    if (auto* skeleton = dynamic_cast<Halvex::Sprite*>(GameTest::ObjectWithId(*driver_, "skeleton", skeleton_))) {
      m.skeleton = skeleton->GetCurrentAnimationIndex();
    }
    if (Halvex::GameObject* plate = GameTest::ObjectWithId(*driver_, "switch1", switch_)) {
      m.switchHeldByIce = plate->GetCollisionResults().IsCollidedWithSprite("ice", true);
    }
    m.door4a = DoorOpen("door4a");
    m.door4b = DoorOpen("door4b");
    for (Halvex::GameObject* o : Named("explosion")) {
      const float x = o->GetPositionX(), y = o->GetPositionY();
      m.explosionNearSwitch = m.explosionNearSwitch || (x > 1560.0f && x < 1680.0f && y > 90.0f && y < 250.0f);
    }
    for (Halvex::GameObject* o : Named("ice")) {
      const float x = o->GetPositionX(), y = o->GetPositionY();
      m.iceOnLastStep = m.iceOnLastStep || (x > 1106.0f && x < 1281.0f && y > -200.0f && y < -150.0f);
      m.iceOnStep = m.iceOnStep || (x > 2212.0f && x < 2298.0f && y > kStepTop && y < kStepTop + 40.0f);
      if (x > 1821.0f && x < 1981.0f && y > kShelfTop && y < kShelfTop + 60.0f) ++m.iceOnShelf;
      if (x > kSpikesFrom && x < kSpikesTo && y < -220.0f && y > -320.0f) ++m.iceOnSpikes;
      if (x > kRoomFrom && x < kRoomTo && y > kRoomFloor) {
        ++m.iceInRoom;
        m.roomIceTop = std::max(m.roomIceTop, y + kIceTop);
      }
    }
    for (const char* name : {"redball2", "blueball2", "yellowball2"}) {
      for (Halvex::GameObject* o : Named(name)) {
        const float x = o->GetPositionX(), y = o->GetPositionY();
        m.ballByCup = m.ballByCup || (x > kCupFrom && x < kCupTo && y >= kRainFrom);
      }
    }
    // Rain falls from 25 above the point that made it.
    for (Halvex::GameObject* o : Named("rain")) {
      const float x = o->GetPositionX(), y = o->GetPositionY() - 25.0f;
      m.rainByCup = m.rainByCup || (x > kCupFrom && x < kCupTo && y >= kRainFrom);
    }
    if (auto* wire = dynamic_cast<Halvex::Sprite*>(GameTest::ObjectWithId(*driver_, "sparkwire", cupWire_))) {
      m.cupWire = wire->GetCurrentAnimationIndex();
    }
    m.door3 = DoorOpen("door3");
    return m;
  }

  GameDriver& Driver() { return *driver_; }

private:
  std::unique_ptr<GameDriver> driver_;
  std::uint32_t fire_ = 0, firstTurret_ = 0, wire_ = 0, block_ = 0;
  std::uint32_t turret_ = 0, skeleton_ = 0, switch_ = 0, lastTurret_ = 0, cupWire_ = 0;
};

TEST_F(Level32Session, InputAloneGoesFromTheStartThroughBothSwitchDoorsOverTheSpikeFloorAndTheCorridorThroughDoor3) {
  std::vector<Moment> run;
  GameTest::EndStates states;
  const std::string session = std::string(BRENLOW_SOLUTIONS) + "/level32.txt";
  ASSERT_NO_FATAL_FAILURE(GameTest::PlayRecorded(Driver(), session, "solution_level32", kFrames,
                                                 [&] { run.push_back(Take()); }, states));

  // The player lives through it all, on this stage, and the boss never
  // comes near.
  GameTest::ExpectAliveOnStage(run, kLevel32);
  EXPECT_EQ(GameTest::FirstFrame(run, [](const Moment& m) { return m.bossX + kBossReach > m.x - 100.0f; }), -1);

  ASSERT_GT(run.size(), static_cast<std::size_t>(kOpeningEnd));
  const std::vector<Moment> opening(run.begin(), run.begin() + kOpeningEnd + 1);

  // The opening: past the three floor traps (x -144 to 350) on foot.
  EXPECT_NE(GameTest::FirstFrame(opening, [](const Moment& m) { return m.x > 375.0f && m.onGround && m.y < -250.0f; }),
            -1);

  // The fire goes once rain has fallen, and before the player reaches it.
  const int rain = GameTest::FirstFrame(opening, [](const Moment& m) { return m.rain; });
  const int fireGone = GameTest::FirstFrame(opening, [](const Moment& m) { return !m.fire; });
  ASSERT_NE(rain, -1) << "no rain";
  ASSERT_NE(fireGone, -1) << "the fire still burns";
  EXPECT_LT(rain, fireGone);
  const int atFire = GameTest::FirstFrame(opening, [](const Moment& m) { return m.x > 490.0f; });
  ASSERT_NE(atFire, -1);
  EXPECT_LT(fireGone, atFire);

  // The first turret goes once an explosion has come, before the player
  // walks into its range.
  const int firstExplosion = GameTest::FirstFrame(opening, [](const Moment& m) { return m.explosion; });
  const int firstTurretGone = GameTest::FirstFrame(opening, [](const Moment& m) { return !m.firstTurret; });
  ASSERT_NE(firstExplosion, -1) << "no explosion";
  ASSERT_NE(firstTurretGone, -1) << "the first turret still stands";
  EXPECT_LT(firstExplosion, firstTurretGone);
  const int inFirstRange = GameTest::FirstFrame(opening, [](const Moment& m) {
    const float dx = m.x - kFirstTurretX, dy = m.y - kFirstTurretY;
    return dx * dx + dy * dy < kTurretRange * kTurretRange;
  });
  ASSERT_NE(inFirstRange, -1);
  EXPECT_LT(firstTurretGone, inFirstRange);

  // An ice block on the last step, climbed on the way up to the platform.
  const int lastStepIce = GameTest::FirstFrame(opening, [](const Moment& m) { return m.iceOnLastStep; });
  ASSERT_NE(lastStepIce, -1) << "no ice block on the last step";
  EXPECT_LT(lastStepIce, GameTest::FirstFrame(opening, [](const Moment& m) { return m.y > 0.0f; }));

  // The wire: opened by lightning, then live by rain; door2 opens and the
  // block above it comes down onto the platform.
  const int wireOpen = GameTest::FirstFrame(opening, [](const Moment& m) { return m.wire == 1; });
  const int wireLive = GameTest::FirstFrame(opening, [](const Moment& m) { return m.wire == 2; });
  const int lightning = GameTest::FirstFrame(opening, [](const Moment& m) { return m.lightning; });
  ASSERT_NE(wireOpen, -1) << "the wire's circuit never opened";
  ASSERT_NE(wireLive, -1) << "the wire never went live";
  ASSERT_NE(lightning, -1);
  EXPECT_LE(lightning, wireOpen);
  EXPECT_LT(wireOpen, wireLive);
  const int door2Open = GameTest::FirstFrame(opening, [](const Moment& m) { return m.door2 == 1; });
  ASSERT_NE(door2Open, -1) << "door2 never opened";
  EXPECT_LE(wireLive, door2Open);
  EXPECT_GT(opening[static_cast<std::size_t>(wireLive)].blockY, 300.0f) << "the block fell before the door opened";
  EXPECT_LT(opening.back().blockY, 30.0f);
  EXPECT_GT(opening.back().blockY, -25.0f);

  // The opening ends on the long ledge (top 156), short of its trap.
  EXPECT_GT(opening.back().x, 1001.0f);
  EXPECT_LT(opening.back().x, 1080.0f);
  EXPECT_FLOAT_EQ(opening.back().y, 201.0f);
  EXPECT_EQ(opening.back().onGround, 1);

  // Along the long ledge past its trap (x 1104 to 1218) on foot.
  EXPECT_NE(GameTest::FirstFrame(run, [](const Moment& m) {
              return m.x > 1250.0f && m.onGround && StandsOn(m.y, kLongLedgeTop);
            }),
            -1);

  // The low turret and the skeleton on the low floor are killed: the
  // turret, struck while the player is out of its range, never fires (see
  // below), though its top fades out only after the player has dropped
  // into that range; the skeleton dies before the player walks onto its
  // beat.
  const int turretGone = GameTest::FirstFrame(run, [](const Moment& m) { return !m.turret; });
  const int skeletonKilled = GameTest::FirstFrame(run, [](const Moment& m) { return m.skeleton == 1; });
  ASSERT_NE(turretGone, -1) << "the low turret still stands";
  ASSERT_NE(skeletonKilled, -1) << "the low skeleton still walks";
  const int inRange = GameTest::FirstFrame(run, [](const Moment& m) {
    const float dx = m.x - kTurretX, dy = m.y - kTurretY;
    return dx * dx + dy * dy < kTurretRange * kTurretRange;
  });
  ASSERT_NE(inRange, -1);
  const int onItsBeat = GameTest::FirstFrame(run, [](const Moment& m) { return m.y < -250.0f && m.x > 1640.0f; });
  ASSERT_NE(onItsBeat, -1);
  EXPECT_LT(skeletonKilled, onItsBeat);

  // Ice on switch1 opens door4b (and shuts door4a) before the player
  // reaches it, and the player goes through onto the step beyond.
  const int held = GameTest::FirstFrame(run, [](const Moment& m) { return m.switchHeldByIce; });
  ASSERT_NE(held, -1) << "no ice block on switch1";
  const int door4bOpen = GameTest::FirstFrame(run, [](const Moment& m) { return m.door4b == 1; });
  ASSERT_NE(door4bOpen, -1) << "door4b never opened";
  EXPECT_LE(held, door4bOpen);
  EXPECT_EQ(run[static_cast<std::size_t>(door4bOpen) + 10].door4a, 0) << "door4a stayed open with switch1 held";
  const int onStep = GameTest::FirstFrame(run, [](const Moment& m) {
    return m.onGround && m.x > 1988.0f && StandsOn(m.y, kStepTop);
  });
  ASSERT_NE(onStep, -1) << "never through door4b onto the step";
  EXPECT_LT(door4bOpen, onStep);

  // Ice blocks: one on the step to climb to the shelf, two on the shelf to
  // climb to the high ledge.
  const int stepIce = GameTest::FirstFrame(run, [](const Moment& m) { return m.iceOnStep; });
  const int onShelf = GameTest::FirstFrame(run, [](const Moment& m) {
    return m.onGround && StandsOn(m.y, kShelfTop);
  });
  ASSERT_NE(stepIce, -1) << "no ice block on the step";
  ASSERT_NE(onShelf, -1) << "never up on the shelf";
  EXPECT_LT(stepIce, onShelf);
  const int shelfIce = GameTest::FirstFrame(run, [](const Moment& m) { return m.iceOnShelf >= 2; });
  const int onHighLedge = GameTest::FirstFrame(run, [](const Moment& m) {
    return m.onGround && m.x > 1981.0f && StandsOn(m.y, kHighLedgeTop);
  });
  ASSERT_NE(shelfIce, -1) << "no two ice blocks on the shelf";
  ASSERT_NE(onHighLedge, -1) << "never up on the high ledge";
  EXPECT_LT(shelfIce, onHighLedge);

  // An explosion melts the ice on switch1: the switch lets go and door4a
  // opens again before the player walks through it.
  const int explosion = GameTest::FirstFrame(run, [](const Moment& m) { return m.explosionNearSwitch; });
  ASSERT_NE(explosion, -1) << "no explosion by switch1";
  EXPECT_GT(explosion, door4bOpen);
  const int released = explosion + GameTest::FirstFrame(std::vector<Moment>(run.begin() + explosion, run.end()),
                                                         [](const Moment& m) { return m.door4a == 1; });
  ASSERT_GT(released, explosion) << "door4a never opened again";
  EXPECT_FALSE(run[static_cast<std::size_t>(released)].switchHeldByIce);
  const int pastDoor4a = GameTest::FirstFrame(run, [](const Moment& m) { return m.x > 2100.0f && m.y > 100.0f; });
  ASSERT_NE(pastDoor4a, -1) << "never through door4a";
  EXPECT_LT(released, pastDoor4a);

  // Up on the ledge over the spike floor, which a wall shuts off.
  EXPECT_NE(GameTest::FirstFrame(run, [](const Moment& m) {
              return m.onGround && m.x > 2760.0f && StandsOn(m.y, kSpikeLedgeTop);
            }),
            -1);

  // The spike floor crossed on ice blocks, never touching the floor: onto
  // the next ledge beyond it.
  const int spikeIce = GameTest::FirstFrame(run, [](const Moment& m) { return m.iceOnSpikes >= 3; });
  const int onNextLedge = GameTest::FirstFrame(run, [](const Moment& m) {
    return m.x > kSpikesTo && StandsOn(m.y, kNextLedgeTop);
  });
  ASSERT_NE(spikeIce, -1) << "no ice blocks on the spike floor";
  ASSERT_NE(onNextLedge, -1) << "never over the spike floor";
  EXPECT_LT(spikeIce, onNextLedge);
  EXPECT_EQ(GameTest::FirstFrame(run, [](const Moment& m) {
              return m.x > kSpikesFrom - 25.0f && m.x < kSpikesTo + 25.0f && m.y < -250.0f;
            }),
            -1);

  // The turret before the corridor is struck down though the player comes
  // into its range, and no missile flies before the corridor, whose floor
  // takes the missiles of the turrets under it.
  const int lastTurretGone = GameTest::FirstFrame(run, [](const Moment& m) { return !m.lastTurret; });
  ASSERT_NE(lastTurretGone, -1) << "the turret before the corridor still stands";
  const int inLastRange = GameTest::FirstFrame(run, [](const Moment& m) {
    const float dx = m.x - kLastTurretX, dy = m.y - kLastTurretY;
    return dx * dx + dy * dy < kTurretRange * kTurretRange;
  });
  ASSERT_NE(inLastRange, -1);
  const int inCorridor = GameTest::FirstFrame(run, [](const Moment& m) {
    return m.x > kCorridorFrom && StandsOn(m.y, kCorridorFloor);
  });
  ASSERT_NE(inCorridor, -1) << "never into the corridor";
  const int atCorridor = GameTest::FirstFrame(run, [](const Moment& m) { return m.x > kCorridorFrom; });
  EXPECT_EQ(GameTest::FirstFrame(std::vector<Moment>(run.begin(), run.begin() + atCorridor),
                                 [](const Moment& m) { return m.missile; }),
            -1)
      << "a turret fired before the corridor";

  // Through the corridor past its floor traps, to door3, on the corridor's
  // floor.
  ASSERT_GT(run.size(), static_cast<std::size_t>(kAtDoor3));
  const Moment& atDoor3 = run[static_cast<std::size_t>(kAtDoor3)];
  EXPECT_GT(atDoor3.x, kTrapsEnd + 25.0f);
  EXPECT_LT(atDoor3.x, 4950.0f);
  EXPECT_TRUE(StandsOn(atDoor3.y, kCorridorFloor)) << atDoor3.y;
  EXPECT_EQ(atDoor3.onGround, 1);
  EXPECT_EQ(atDoor3.door3, 0);
  EXPECT_EQ(GameTest::FirstFrame(std::vector<Moment>(run.begin(), run.begin() + kAtDoor3),
                                 [](const Moment& m) { return m.iceInRoom > 0; }),
            -1);

  // Two ice blocks in the skeleton room, then a ball lying under the cup
  // high enough for rain to reach the wire, then that rain: the wire goes
  // live and door3 opens, before the player goes through it.
  const int twoIce = GameTest::FirstFrame(run, [](const Moment& m) { return m.iceInRoom >= 2; });
  const int ballByCup = GameTest::FirstFrame(run, [](const Moment& m) { return m.ballByCup; });
  const int rainByCup = GameTest::FirstFrame(run, [](const Moment& m) { return m.rainByCup; });
  const int cupWireLive = GameTest::FirstFrame(run, [](const Moment& m) { return m.cupWire == 2; });
  const int door3Open = GameTest::FirstFrame(run, [](const Moment& m) { return m.door3 == 1; });
  const int pastDoor3 = GameTest::FirstFrame(run, [](const Moment& m) { return m.x > kPastDoor3 && m.onGround; });
  ASSERT_NE(twoIce, -1) << "no two ice blocks in the skeleton room";
  ASSERT_NE(ballByCup, -1) << "no ball lying high enough under the cup";
  ASSERT_NE(rainByCup, -1) << "no rain under the cup";
  ASSERT_NE(cupWireLive, -1) << "door3's wire never went live";
  ASSERT_NE(door3Open, -1) << "door3 never opened";
  ASSERT_NE(pastDoor3, -1) << "never through door3";
  EXPECT_LT(twoIce, ballByCup);
  EXPECT_LT(ballByCup, rainByCup);
  EXPECT_LE(rainByCup, cupWireLive);
  EXPECT_LE(cupWireLive, door3Open);
  EXPECT_LT(door3Open, pastDoor3);
  // Ice at rest in the room holds no ball that high: the ball met the
  // second block while it fell, and the block lies lower by the time the
  // rain comes.
  EXPECT_LT(run[static_cast<std::size_t>(rainByCup)].roomIceTop, kRainFrom - 20.0f);

  // Down off the block beyond door3 onto the floor, by the teleporter.
  EXPECT_GT(run.back().x, 5150.0f);
  EXPECT_EQ(run.back().onGround, 1);

  // The replay, played back from the recording's start, ends where the
  // session did.
  ASSERT_NO_FATAL_FAILURE(GameTest::ExpectReplayEndsAlike(Driver(), "solution_level32", kFrames, states));
}

}  // namespace Level32SessionTest
