// Scripts driving real engine objects through the tables of the classes
// below the game objects: shapes, collision records of a real pass, the
// collision engine and its primitives, a layer's static geometry, a
// particle system's emission and a JukeBox's playlist.

#include <gtest/gtest.h>

#include <memory>

#include "collision2d/Collision_CollisionEngine.h"
#include "collision2d/Collision_CollisionLayer.h"
#include "collision2d/Collision_Records.h"
#include "core/Core_Random.h"
#include "input/Input_Keyboard.h"
#include "input/Input_Mouse.h"
#include "physics2d/Physics2D_Force.h"
#include "physics2d/Physics2D_PhysicsEngine.h"
#include "physics2d/Physics2D_RigidBody.h"
#include "halvex/Halvex_JukeBox.h"
#include "halvex/Halvex_Layer.h"
#include "halvex/particles/Halvex_ParticleSystem.h"
#include "halvex/script/Halvex_ScriptCollision.h"
#include "halvex/script/Halvex_ScriptTables.h"
#include "renderer/Renderer_Texture.h"
#include "math/Math_Circle2D.h"
#include "math/Math_LineSegment2D.h"
#include "tests/common/FakeTextureSupport.h"
#include "tests/halvex/ScriptSupport.h"
#include "tests/halvex/SoundObjectSupport.h"

namespace {
namespace script_engine_classes_test {

using Halvex::GameObject;
using Halvex::ScriptTables::PushCollisionObject;
using Journal = std::vector<std::string>;

// What a game's script library gives the record converters: constructors
// that name their records, and array fillers.
const char kRecordLibrary[] = R"(
  local function record(name) return function() return { className = name } end end
  CreateBRECT_C = record("BRECT_C")
  CreateCIR_C = record("CIR_C")
  CreateLNS_C = record("LNS_C")
  CreateDGEO_C = record("DGEO_C")
  CreateTMAP_C = record("TMAP_C")
  CreateTMAP_DATA_BASE = record("TMAP_DATA_BASE")
  CreateTMAP_DATA = record("TMAP_DATA")
  function CreateArrayTable(t, a, b, c, d) t[1], t[2], t[3], t[4] = a, b, c, d end
  function CreateArrayTableVar(t, ...)
    for i = 1, select("#", ...) do t[i] = select(i, ...) end
  end
)";

// Sets up engine objects in C++, publishes them to Lua as globals and runs script chunks that read
// and change them. Run hands back the error text, so an empty string means the chunk's asserts
// held, while values given to Record land in the journal for comparison with the C++ state.
// Collision tests move objects and run a pass of the collision engine before reading its records,
// as the records describe the last pass. The particle and JukeBox tests use fixtures of their own,
// because they replace the texture source or need a sound device.
class ScriptEngineClassesTest : public HalvexTest::ScriptFixture {
protected:
  // Gives the object its name, position and collision body before it joins the layer, with the
  // body registered under that layer's collision id. The caller keeps the returned pointer for as
  // long as it works with the object.
  Core::SmartPtr<GameObject> Box(Halvex::Layer& layer, const char* name, Math::Vector2D at) {
    Core::SmartPtr<GameObject> object = new GameObject();
    object->SetName(name);
    object->SetPosition(at);
    object->AddCollision(HalvexTest::NewBoxObject(box), layer.GetCollisionId());
    layer.AddGameObject(object.Get());
    return object;
  }

  // Shared by the boxes of a test. As a fixture member it outlives the object pointers local to a
  // test body.
  HalvexTest::BoxActor box;
};

// Shapes are values the script owns; a test's result reaches the script as
// a code, points and a new shape.
TEST_F(ScriptEngineClassesTest, ShapesClassifyAgainstEachOther) {
  // The script receives a copy under the named class, so what it later changes does not reach a
  // C++ shape.
  Lua::PushValueCopy(L, Math::LineSegment2D({0, 0}, {10, 10}), "LineSegment2D");
  lua_setglobal(L, "diagonal");
  Lua::PushValueCopy(L, Math::Circle2D({0, 0}, 5), "Circle2D");
  lua_setglobal(L, "circle");
  Math::Vector2D point;
  Math::LineSegment2D overlap;
  // The expected code comes from the same C++ call on the same two segments, so the script
  // compares against it without spelling out a number. The diagonals from (0, 0) to (10, 10) and
  // from (0, 10) to (10, 0) cross at (5, 5).
  const int crossing = Math::LineSegment2D({0, 0}, {10, 10}).ClassifyToLineSegment(
      Math::LineSegment2D({0, 10}, {10, 0}), point, overlap);
  lua_pushnumber(L, crossing);
  lua_setglobal(L, "crossing");
  // Lua assignment shares the value, so "other" is the very segment returned as "part", now moved
  // onto the second diagonal. That makes it perpendicular to the first, hence pi / 2. The circles
  // have radius 5 and centres 6 apart, so they cross at x = 3 and y = 4 or -4, and the two y
  // values add up to 0. A call without arguments gives back no value at all, not nil.
  ASSERT_EQ(Run(R"(
    local a = CreatePoint(); a.X, a.Y = 0, 10
    local b = CreatePoint(); b.X, b.Y = 10, 0
    local code, p, part = diagonal:ClassifyToLineSegment(a, b)
    assert(code == crossing, "code " .. tostring(code))
    assert(math.abs(p.X - 5) < 1e-4 and math.abs(p.Y - 5) < 1e-4)
    assert(part:GetPointA().X == 0 and part:GetPointB().Y == 0)
    -- The same through a segment value made by the script's own change.
    local other = part
    other:SetPointA(a); other:SetPointB(b)
    local code2, p2 = diagonal:ClassifyToLineSegment(other)
    assert(code2 == code and math.abs(p2.X - 5) < 1e-4)
    -- A circle by centre and radius: two crossings with the other circle.
    local centre = CreatePoint(); centre.X, centre.Y = 6, 0
    local kind, q1, q2 = circle:ClassifyToCircle(centre, 5)
    assert(math.abs(q1.X - 3) < 1e-3 and math.abs(q2.X - 3) < 1e-3 and math.abs(q1.Y + q2.Y) < 1e-3)
    assert(select("#", circle:ClassifyToCircle()) == 0)
    circle:SetRadius(2)
    assert(circle:GetRadius() == 2)
    assert(math.abs(diagonal:AngleBetween(other) - math.pi / 2) < 1e-4)
  )"),
            "");
}

// A static segment hit of a real pass, read as the game's scripts read it.
TEST_F(ScriptEngineClassesTest, CollisionRecordsOfARealPassReachTheScriptAsTables) {
  Halvex::Layer& layer = MakeLayer();
  // The last two arguments are the collision z, 0, and the user id, 31. The script later
  // recognises the segment by that id.
  layer.AddCollisionData(Math::Vector2D(-100, 0), Math::Vector2D(100, 0), 0, 31);
  // Stands far from the segment and the falling object, since it serves just as the source of a
  // body to copy.
  Core::SmartPtr<GameObject> model = Box(layer, "model", {150, 150});
  // Starts without a collision body, because the script adds one through AddCollision.
  Core::SmartPtr<GameObject> falling = new GameObject();
  falling->SetName("falling");
  falling->SetPosition(0, 45);
  layer.AddGameObject(falling.Get());
  SetGlobal("model", model.Get());
  SetGlobal("falling", falling.Get());
  SetGlobal("layer", &layer);
  PushCollisionObject(L, collision.get());
  lua_setglobal(L, "engine");
  // The constructors must exist before a record is converted, otherwise its table has no className
  // for the script to check.
  ASSERT_EQ(Run(kRecordLibrary), "");
  // The script gives the object a body like the model's: a copy of its own.
  ASSERT_EQ(Run(R"(
    falling:AddCollision(model:GetCollisionObject(), layer:GetCollisionId())
    body = falling:GetCollisionObject()
    assert(body ~= nil and body ~= model:GetCollisionObject())
    local segments = body:GetLineSegments()
    assert(#segments == 4 and segments[3]:GetUserId() == 3)
    assert(segments[1].lineSegmentNoFlip:GetPointA().X == -10)
  )"),
            "");
  // The object must have a body, and not the model's own, or moving one object would move the
  // shape of the other.
  ASSERT_NE(falling->GetCollisionObject(), nullptr);
  ASSERT_NE(falling->GetCollisionObject(), model->GetCollisionObject());
  float y = 45;
  // The height goes 37, 29, 21, 13, 5 at most. The condition is tested before the next step, so no
  // further pass replaces the records once a hit is found, and the limit of five ends the loop if
  // none comes.
  for (int frame = 1; frame <= 5 && falling->GetCollisionResults().GetNumberOfCollidedLineSegments() == 0; ++frame) {
    y -= 8;
    falling->SetPosition(0, y);
    collision->Update(1.0f / 60);
  }
  // This points into the results of the last pass and is read again after the script has run, so
  // no update of the collision engine may come in between.
  const Collision2D::LNS_C* hit = falling->GetCollisionResults().GetCollidedLineSegmentData(0);
  ASSERT_NE(hit, nullptr);
  // Record arguments to the getters count from 0, while the arrays inside a record count from 1 in
  // Lua: myLineSegmentUserId[1] here is element 0 in C++. An index past the last hit gives nil.
  // The current segments are in world space, unlike the body's own segments with their corner at
  // -10.
  ASSERT_EQ(Run(R"(
    local hit = falling:GetCollidedLineSegmentData(0)
    assert(hit.className == "LNS_C" and hit.userId == 31)
    assert(hit.contactPoint[1].className == "Point2D" and hit.normal[1].className == "Vector2D")
    Record(hit.numberOfIntersectedPoints, hit.myLineSegmentUserId[1], hit.contactPoint[1].X, hit.normal[1].Y,
           hit.contactPosition.Y, hit.id)
    assert(falling:GetCollidedLineSegmentData(1) == nil)
    assert(falling:GetCollidedCircleData(0) == nil)
    -- The engine's view of the layer's statics.
    local statics = engine:GetStaticLineSegments(layer:GetCollisionId())
    assert(#statics == 1 and statics[1]:GetUserId() == 31)
    assert(statics[1].lineSegment:GetPointB().X == 100)
    assert(engine:GetStaticLineSegmentsNumber(layer:GetCollisionId()) == 2)
    assert(engine:ObjectInCollision(falling:GetCollisionId()) == true)
    local current = body:GetCurrentLineSegments()
    assert(#current == 4 and current[1]:GetPointA().Y < 10)
  )"),
            "");
  ASSERT_EQ(journal.size(), 1u);
  // The two integers are compared as a prefix of the journal line. The coordinates after them are
  // floats, whose text form is left out of the comparison.
  const std::string expected = std::to_string(hit->numberOfIntersectedPoints) + " " +
                               std::to_string(hit->myLineSegmentUserId[0]);
  EXPECT_EQ(journal[0].substr(0, expected.size()), expected);
  // A handle dies with its object.
  falling->RemoveCollision();
  // The Lua global still holds the handle after the body is gone, so the call must end in a script
  // error and not reach the removed body.
  EXPECT_NE(Run("body:GetLineSegments()").find("live collision object"), std::string::npos);
}

// A hit between two moving boxes: the geometric record with its whole
// segment array and the rectangle record.
TEST_F(ScriptEngineClassesTest, HitsBetweenObjectsGiveGeometricAndRectangleRecords) {
  Halvex::Layer& layer = MakeLayer();
  Core::SmartPtr<GameObject> left = Box(layer, "left", {-30, 0}), right = Box(layer, "right", {30, 0});
  // A first pass runs with the centres 60 apart. The objects are then moved until the centres are
  // 10 apart, and the second pass finds the overlap.
  collision->Update(1.0f / 60);
  left->SetPosition(-5, 0);
  right->SetPosition(5, 0);
  collision->Update(1.0f / 60);
  const Halvex::CollisionResultsHandle results = left->GetCollisionResults();
  // The flag picks the kind of record: true counts the geometric ones, false the rectangle ones.
  // Bodies made of shapes fill the first kind and leave the second empty.
  ASSERT_GT(results.GetNumberOfCollidedSprites(true), 0u);
  ASSERT_EQ(results.GetNumberOfCollidedSprites(false), 0u);
  const Collision2D::DGEO_C* hit = results.GetCollidedSpriteData(0);
  SetGlobal("left", left.Get());
  ASSERT_EQ(Run(kRecordLibrary), "");
  // The Lua array is as long as the buffer, including entries not in use, so a script has to stop
  // at currentLineSegmentsNumber. Leaving out the flag gives no value, whereas an index without a
  // record gives nil.
  ASSERT_EQ(Run(R"(
    local hit = left:GetCollidedSpriteData(0, true)
    assert(hit.className == "DGEO_C")
    assert(#hit.lineSegments == hit.buffer_LineSegments, #hit.lineSegments .. " " .. hit.buffer_LineSegments)
    assert(hit.lineSegments[1].className == "LNS_C")
    Record(hit.currentLineSegmentsNumber, hit.buffer_LineSegments, hit.currentCirclesNumber, hit.deltaBuffer)
    -- Shape bodies keep no rectangle hits: the rectangle record is nil.
    assert(left:GetCollidedSpriteData(0, false) == nil)
    assert(select("#", left:GetCollidedSpriteData(0)) == 0)
    assert(left:GetCollidedSpriteData(99, true) == nil)
  )"),
            "");
  // Used() reaches the script as the current number and Allocated() as the buffer size. Reading
  // the C++ record here relies on no pass having run since it was fetched.
  EXPECT_EQ(journal, (Journal{std::to_string(hit->lineSegments.Used()) + " " +
                              std::to_string(hit->lineSegments.Allocated()) + " " +
                              std::to_string(hit->circles.Used()) + " " + std::to_string(hit->deltaBuffer)}));
}

// The converters' number forms and their answer for a null record.
TEST_F(ScriptEngineClassesTest, ConvertersKeepTheBitsOfIdsAndLeaveNullAlone) {
  // The same bits go into both ids to show the two number forms. 0x80000005 is 2147483653 without
  // a sign, as userId reads, and 2147483653 - 4294967296 = -2147483643 with one, as id reads.
  Collision2D::CIR_C record;
  record.id = 0x80000005u;  // layer index 128
  record.userId = 0x80000005u;
  record.myCircleUserId[0] = Collision2D::kNoUserId;
  ASSERT_EQ(Run(kRecordLibrary), "");
  const int top = lua_gettop(L);
  // A null record answers -1 and must leave the stack as it was, since a caller that gets -1 has
  // nothing to pop.
  EXPECT_EQ(Collision2D::CreateCIR_C(L, nullptr), -1);
  EXPECT_EQ(lua_gettop(L), top);
  // On success the result is a stack index, and the new table is on top of the stack, where
  // lua_setglobal takes it.
  const int table = Collision2D::CreateCIR_C(L, &record);
  ASSERT_GT(table, 0);
  lua_setglobal(L, "record");
  EXPECT_EQ(Run(R"(
    assert(record.id == -2147483643, record.id)
    assert(record.userId == 2147483653, record.userId)
    assert(record.myCircleUserId[1] == 192038273)
  )"),
            "");
  Collision2D::BRECT_C overlap;
  // The four values are top, left, right and bottom in that order, as the script's check below
  // spells out.
  overlap.rectangleIntersection = Collision2D::HvxRect(4, 1, 3, 2);
  Collision2D::CreateBRECT_C(L, &overlap);
  lua_setglobal(L, "overlap");
  Collision2D::DGEO_C pair;  // five entries kept, two of them used
  // Fields are written into the entry under construction, and the commit then makes it count as
  // used. The second commit follows without a write, so two entries are in use and the first keeps
  // user id 9.
  pair.lineSegments.UnderConstruction().userId = 9;
  pair.CommitLineSegment();
  pair.CommitLineSegment();
  Collision2D::CreateDGEO_C(L, &pair);
  lua_setglobal(L, "pair");
  EXPECT_EQ(Run(R"(
    local r = overlap.rectangleIntersection
    assert(overlap.className == "BRECT_C" and r.top == 4 and r.left == 1 and r.right == 3 and r.bottom == 2)
    assert(#pair.lineSegments == 5 and pair.currentLineSegmentsNumber == 2 and #pair.circles == 5)
    assert(pair.lineSegments[1].userId == 9 and pair.buffer_LineSegments == 5)
  )"),
            "");
  // An array grown by many commits arrives whole.
  Collision2D::DGEO_C crowd;
  // Seventy commits go well past the five entries a new record holds, so the array has to grow and
  // keep what it already had. User ids run from 100 to 169, and entry 70 in Lua is i = 69, hence
  // 169.
  for (int i = 0; i < 70; ++i) {
    crowd.lineSegments.UnderConstruction().userId = static_cast<std::uint32_t>(100 + i);
    crowd.CommitLineSegment();
  }
  // The script compares the array's length with the buffer size and not with 70, as the buffer may
  // hold more entries than are in use.
  Collision2D::CreateDGEO_C(L, &crowd);
  lua_setglobal(L, "crowd");
  EXPECT_EQ(Run(R"(
    assert(#crowd.lineSegments == crowd.buffer_LineSegments and crowd.currentLineSegmentsNumber == 70)
    assert(crowd.lineSegments[70].userId == 169)
  )"),
            "");
  // Without the script library the records are plain tables.
  lua_pushnil(L);
  // Setting the global to nil takes the constructor away again. The converter must then still make
  // a table and fill its arrays without help from the script.
  lua_setglobal(L, "CreateCIR_C");
  lua_pushnil(L);
  lua_setglobal(L, "CreateArrayTable");
  Collision2D::CreateCIR_C(L, &record);
  lua_setglobal(L, "plain");
  EXPECT_EQ(Run("assert(plain.className == nil and plain.myCircleUserId[1] == 192038273)"), "");
}

// A layer's static geometry from a script, and the files it may read.
TEST_F(ScriptEngineClassesTest, LayerBuildsStaticGeometryAndReadsOnlyTheGamesFiles) {
  Halvex::Layer& layer = MakeLayer();
  SetGlobal("layer", &layer);
  // The collision z is kept in one byte, so 300 arrives as 300 - 256 = 44. The circle form takes a
  // radius in place of the second point and leaves the user id at 0. A radius that is no number
  // raises no script error. Neither do the two paths outside the game's files, and a read of
  // /dev/zero would never reach an end.
  ASSERT_EQ(Run(R"(
    local a = CreatePoint(); a.X, a.Y = -50, 0
    local b = CreatePoint(); b.X, b.Y = 50, 0
    layer:AddCollisionData(a, b, 300, 12)
    layer:AddCollisionData(a, 7.5, 1)
    layer:AddCollisionData(a, "no", 1)
    local statics = layer:GetLayerCollision()
    assert(statics:GetLineSegmentsNumber() == 2 and statics:GetCirclesNumber() == 2)
    local segment = statics:GetLineSegments()[1]
    assert(segment:GetUserId() == 12 and segment:GetZ_Collision() == 300 % 256)
    local circle = statics:GetCircles()[1]
    assert(circle:GetCircle():GetRadius() == 7.5 and circle:GetUserId() == 0)
    layer:ReadInformation_StaticCollision("/etc/hostname")
    layer:ReadInformation_StaticCollision("/dev/zero")
  )"),
            "");
  // Asked again after the file calls, so a path that had been read would show up as extra
  // segments. The count is 2 with one segment added, just as GetStaticLineSegmentsNumber gives 2
  // beside an array of length 1 in the record test, so it is not the array's length.
  EXPECT_EQ(collision->GetLayer(layer.GetCollisionId())->GetLineSegmentsNumber(), 2u);
}

// A remote keyboard and mouse given their players' packets answer the
// script's questions by engine key code and button.
TEST_F(ScriptEngineClassesTest, KeyAndButtonStatesReachTheScript) {
  // A remote device takes its state from packets, so the test decides what is pressed without
  // touching real hardware.
  Core::SmartPtr<Input::Keyboard> keyboard = Input::Keyboard::CreateRemote();
  Input::KeyboardPacketEntry entry;
  entry.state.pressed = entry.state.triggered = entry.state.held = entry.state.down = 1;
  entry.code = 0x20;  // the space bar, engine code 27
  std::uint8_t packet[Input::kKeyboardPacketEntrySize];
  // The packet holds exactly one encoded entry, and the size passed to SetNetworkState has to
  // match it.
  Input::EncodeKeyboardPacketEntry(entry, packet);
  keyboard->SetNetworkState(packet, sizeof(packet));
  Core::SmartPtr<Input::Mouse> mouse = Input::Mouse::CreateRemote();
  Input::MousePacket state;
  // Button 0 alone is down, which lets the script tell it from button 1 and from 7, a number no
  // button has.
  state.buttons[0].pressed = 1;
  state.x = 10;
  state.y = 20;
  state.inWindow = 1;
  std::uint8_t mouseBytes[Input::kMousePacketSize];
  Input::EncodeMousePacket(state, mouseBytes);
  mouse->SetNetworkState(mouseBytes, sizeof(mouseBytes));
  Halvex::ScriptTables::PushEngineObject(L, keyboard.Get());
  lua_setglobal(L, "keyboard");
  Halvex::ScriptTables::PushEngineObject(L, mouse.Get());
  lua_setglobal(L, "mouse");
  // Codes and buttons out of range, such as 500, -1 and 7, answer false and raise nothing. A call
  // without a code returns no value.
  EXPECT_EQ(Run(R"(
    assert(keyboard:IsPressed(27) and keyboard:IsTriggered(27) and not keyboard:IsUp(27))
    assert(not keyboard:IsPressed(28) and not keyboard:IsPressed(500) and not keyboard:IsPressed(-1))
    assert(keyboard:AnyKey() and keyboard:GetPressed() == 27 and keyboard:GetTriggered() == 27)
    assert(select("#", keyboard:IsPressed()) == 0)
    local p = mouse:GetPosition()
    assert(p.className == "Point2D" and p.X == 10 and p.Y == 20 and mouse:GetPositionY() == 20)
    assert(mouse:IsPressed(0) and not mouse:IsPressed(1) and not mouse:IsPressed(7) and mouse:IsInWindow())
  )"),
            "");
  // A string where a key code belongs is a script error, unlike a number out of range.
  EXPECT_NE(Run("keyboard:IsPressed('space')"), "");
}

// A body's velocity after a step of the engine, set and read through the
// engine's table, with a force a script hands to the body.
TEST_F(ScriptEngineClassesTest, ABodyMovesThroughAStepOfTheEngine) {
  Core::SmartPtr<GameObject> ball = new GameObject();
  // The object gets its rigid body here, so this must come before its physics id is asked for.
  ASSERT_TRUE(ball->AddPhysicalProperties(Physics2D::MassProperties(1, 1, {}), 0));
  const std::uint32_t id = ball->GetPhysicsId();
  Halvex::ScriptTables::PushEngineObject(L, physics.Get());
  lua_setglobal(L, "engine");
  lua_pushnumber(L, id);
  lua_setglobal(L, "id");
  Core::SmartPtr<Physics2D::Force> gravity = new Physics2D::GravityForce(Math::Vector2D(0, -1), 10.0f);
  // The force is made in C++, so it is marked as script-made before the push to stand for one that
  // a script created.
  Lua::MarkScriptMade(gravity.Get());
  Halvex::ScriptTables::PushEngineObject(L, gravity.Get());
  lua_setglobal(L, "gravity");
  // Changing the mass properties does not end with SetMass: the script hands them back through
  // SetMassProperties under the body's id. A mass of 2 gives an inverse of 1 / 2 = 0.5.
  // GetRigidBodyVelocity fills a table the caller supplies and answers 1, or 0 for an unknown id;
  // without a table it returns no value.
  ASSERT_EQ(Run(R"(
    local body = engine:GetRigidBody(id)
    local mass = body:GetMassProperties()
    mass:SetMass(2)
    assert(mass:GetInverseMass() == 0.5)
    assert(engine:SetMassProperties(id, mass) == 1)
    local v = CreateVector(); v.X, v.Y = 30, 0
    assert(engine:SetRigidBodyVelocity(id, v) == 1)
    assert(body:AddForce(gravity) >= 0 and gravity:GetBody() == body)
    engine:Update(0.5)
    local out = {}
    assert(engine:GetRigidBodyVelocity(id, out) == 1)
    Record(out.X, out.Y, body:GetPosition().X)
    assert(select("#", engine:GetRigidBodyVelocity(id)) == 0)
    assert(engine:GetRigidBodyVelocity(id + 1000, {}) == 0)
  )"),
            "");
  // The same velocity is read directly from the engine, so an error in the script's table cannot
  // hide one in the step. Gravity points along -y and leaves x at 30.
  Math::Vector2D velocity;
  ASSERT_TRUE(physics->GetRigidBodyVelocity(id, velocity));
  EXPECT_NEAR(velocity.x, 30.0f, 1e-3f);
  EXPECT_LT(velocity.y, 0.0f);  // gravity acted during the step
  ASSERT_EQ(journal.size(), 1u);
  // The trailing space is part of the match, so that 30.5 or 300 would fail.
  EXPECT_EQ(journal[0].substr(0, 3), "30 ");
  EXPECT_EQ(physics->GetRigidBody(id)->GetMassProperties().mass, 2.0f);
  // Steps that are no time are refused.
  EXPECT_NE(Run("engine:Update(0/0)"), "");
  EXPECT_NE(Run("engine:Update(-1)"), "");
}

// Replaces the global texture source, so particle systems get a picture without a file on disk,
// and compares systems through counts of emitted and living particles.
class ScriptParticleTest : public HalvexTest::ScriptFixture {
protected:
  void SetUp() override {
    ScriptFixture::SetUp();
    // Whatever path is asked for, the answer is an 8 by 8 fake, which is why a picture under
    // /nowhere works.
    Renderer::SetTextureSource([](const Core::String& path, bool) {
      return Core::SmartPtr<Renderer::ITexture>(new HalvexTest::FakeTexture(8, 8, path));
    });
  }
  // The texture source and the random seed are global, so both are put back before the base
  // fixture goes down. Otherwise they would carry over into later tests.
  void TearDown() override {
    Renderer::SetTextureSource(nullptr);
    Core::SeedRand(1);
    ScriptFixture::TearDown();
  }
  // Walks the particle slots and adds up their alive flags, since a slot stays in the count after
  // its particle has died.
  static std::uint32_t Alive(const Halvex::ParticleSystem& system) {
    std::uint32_t alive = 0;
    for (std::uint32_t i = 0; i < system.GetParticleCount(); ++i) alive += system.GetParticle(i).alive;
    return alive;
  }
};

// A system set up by a script emits as the same system set up in code.
TEST_F(ScriptParticleTest, ASystemSetUpByAScriptEmitsAsOneSetUpInCode) {
  const Core::String picture = "/nowhere/Resources/ParticleSystems/smoke.png";
  Core::SmartPtr<Halvex::ParticleSystem> scripted = new Halvex::ParticleSystem(picture, 32, 16.0f, {0, 0});
  Core::SmartPtr<Halvex::ParticleSystem> coded = new Halvex::ParticleSystem(picture, 32, 16.0f, {0, 0});
  // Equal lower and upper limits leave no spread in rate and life time. At 30 particles a second
  // living half a second, about 30 * 0.5 = 15 are alive once emission is steady.
  coded->SetEmissionRate(30.0f, 30.0f);
  coded->SetParticleLifeTime(0.5f, 0.5f);
  coded->SetGravity({0, -10});
  SetGlobal("system", scripted.Get());
  // Runs before the seed is set, so random numbers the emitter may draw here cannot shift the
  // sequence that the comparison depends on.
  ASSERT_EQ(Run(R"(
    local emitter = system:GetEmitter()
    assert(emitter ~= nil)
    local p, d = emitter:GetPositionAndDirection(0)
    assert(p.className == "Point2D" and d.className == "Vector2D")
  )"),
            "");
  // A warm-up as long as a script likes would run for ever: it is capped.
  Core::SeedRand(7);
  ASSERT_EQ(Run(R"(
    system:SetEmissionRate(30, 30)
    system:SetParticleLifeTime(0.5, 0.5)
    local g = CreateVector(); g.X, g.Y = 0, -10
    system:SetGravity(g)
    local low, high = system:GetEmissionRate()
    assert(low == 30 and high == 30 and system:GetGravity().Y == -10)
    system:WarmUp(1e300)
  )"),
            "");
  // The scripted system finishes its whole run before the other starts. Both draw from one global
  // random sequence, so taking turns would give each of them different numbers.
  for (int i = 0; i < 30; ++i) scripted->InternalUpdate(1.0f / 60);
  Core::SeedRand(7);
  // Equal counts below mean that the script's 1e300 was cut to these 60 seconds.
  coded->WarmUp(60.0f);
  for (int i = 0; i < 30; ++i) coded->InternalUpdate(1.0f / 60);
  // Guards the comparisons below, which two systems without a living particle would also pass.
  EXPECT_GT(Alive(*scripted), 0u);
  EXPECT_EQ(scripted->GetEmittedCount(), coded->GetEmittedCount());
  EXPECT_EQ(Alive(*scripted), Alive(*coded));
}

// A JukeBox driven by a script over real music on the loopback device.
class ScriptJukeBoxTest : public HalvexTest::SoundFixture {
protected:
  // The sound device comes up first and the Lua state last; TearDown goes the other way.
  void SetUp() override {
    SoundFixture::SetUp();
    Lua::SetErrorSink([](std::string_view) {});
    L = Lua::OpenMainState();
    ASSERT_NE(L, nullptr);
  }
  // Music is stopped and the box released while both Lua and the sound device still exist. The
  // null check covers a test that ended before it made a box.
  void TearDown() override {
    if (box) box->StopMusic();
    box.Reset();
    Lua::CloseMainState();
    Lua::SetErrorSink(nullptr);
    SoundFixture::TearDown();
  }
  // Loads and calls the chunk, and returns the error text or an empty string. The call is skipped
  // if loading fails. The text is copied before the stack is cleared, because Lua owns the
  // original; an error value without a text form becomes "?".
  std::string Run(const std::string& text) {
    std::string error;
    if (luaL_loadbuffer(L, text.data(), text.size(), "=test") != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      error = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    }
    lua_settop(L, 0);
    return error;
  }
  lua_State* L = nullptr;
  Core::SmartPtr<Halvex::JukeBox> box;
};

TEST_F(ScriptJukeBoxTest, APlaylistPlaysItsTracksInOrderFromAScript) {
  std::vector<Core::String> paths;
  for (int i = 0; i < 3; ++i) {
    paths.push_back(Core::ToCoreString(WriteSound("track" + std::to_string(i) + ".wav", HalvexTest::kSoundRate)));
  }
  box = new Halvex::JukeBox();
  // The tracks added below are picked from this list of files, so it is set before the playlist is
  // filled.
  box->SetMusicFiles(paths);
  Halvex::Playlist* list = box->AddPlaylist("evening");
  ASSERT_NE(list, nullptr);
  // The playlist differs from the file list on purpose: its track 0 is the third file, its track 1
  // the first, and the second file is left out.
  ASSERT_TRUE(list->AddTrack(paths[2]));
  ASSERT_TRUE(list->AddTrack(paths[0]));
  box->PushToScript(L);
  lua_setglobal(L, "box");
  // An unknown playlist name answers false. A fade time of -3 becomes 0. With two tracks the index
  // goes 0, 1, and a further NextTrack leaves it at 1, so the list does not wrap round to its
  // start.
  ASSERT_EQ(Run(R"(
    assert(box:SetCurrentPlaylist("morning") == false)
    assert(box:SetCurrentPlaylist("evening") == true)
    box:SetFadeTime(-3)
    assert(box:GetFadeTime() == 0)
    box:PlayMusic()
    assert(box:IsPlaying() and box:GetCurrentTrack() == 0)
    box:NextTrack()
    assert(box:GetCurrentTrack() == 1)
    box:NextTrack()
    assert(box:GetCurrentTrack() == 1)
    box:PreviousTrack()
    assert(box:GetCurrentTrack() == 0)
    box:StopMusic()
    assert(not box:IsPlaying())
  )"),
            "");
}

}  // namespace script_engine_classes_test
}  // namespace
